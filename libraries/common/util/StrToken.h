#pragma once

// In-place tokenizer: writes terminators into the caller's text (which must stay in place and
// writable) and hands out pointers into it. Forward with next(), or from the end with prev()
// after init(..., fromEnd = true). Two adjacent delimiters give an empty token.
class StrToken {
public:
    static constexpr int kMaxDelimiters = 20;

    StrToken();
    StrToken(char* text, const char* delimiters, bool fromEnd);
    virtual ~StrToken();

    // Keeps up to 20 delimiter characters.
    virtual void init(char* text, const char* delimiters, bool fromEnd);
    // The next token, or null at the end of the text.
    virtual char* next();
    // The previous token scanning backward; the first token of the text (the whole text when it
    // holds no delimiter) comes last, then null. Never reads before the start of the text.
    virtual char* prev();

private:
    bool isDelimiter(char c) const;

    char* pos_ = nullptr;
    char* begin_ = nullptr;
    char delims_[kMaxDelimiters + 1] = {};
};
