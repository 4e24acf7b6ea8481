#pragma once

#include <termios.h>

// The terminal settings of a serial line: raw bytes both ways, with breaks and characters received
// in error marked in the input (see SerialLineDecoder), reads governed by the descriptor's
// non-blocking mode (at least one byte, no timer), and the line as asked:
// baud 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200; data bits 5-8;
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 1 (one and a half, sent as two) or 2
// for two, any other for one; handshake 0 none, 1 RTS/CTS, 2 XON/XOFF. A refused value throws
// InvalidParamSerialPortIOExc with the setting's name ("Baud", "Data bits", "Parity",
// "Handshake (Flow Control)"); t is then partly changed.
void makeSerialLine(termios& t, int baud, int dataBits, int parity, int stopBits, int handshake);
