// The serial port of the connection manager's link, as a test program has it. SerialPortMaker.cpp, linked into a
// test program, defines for that whole program the making of the port: a plain SerialPort (the program's own)
// unless a test gives a maker (a port that records the line settings it is asked for, say).
#pragma once

#include <functional>

class SerialPort;

namespace serialportmaker {

// Makes the port of a line (name, receive and transmit queue sizes).
using Maker = std::function<SerialPort*(const char* name, int receiveSize, int transmitSize)>;

// The lines opened from now on go through what `maker` makes (null: a plain SerialPort). Returns the maker given
// before.
Maker setMaker(Maker maker);

}  // namespace serialportmaker
