// The small shared library that the DLLMod tests load.

extern "C" int dllmodTestAnswer()
{
    return 42;
}
