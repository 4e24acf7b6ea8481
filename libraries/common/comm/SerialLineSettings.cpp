/*
 * Turns plain line parameters into terminal flags inside a termios the caller supplies; no
 * descriptor is touched, so nothing takes effect until the caller applies the structure. The raw
 * mode goes in first and the line parameters second. That order matters, because the raw step
 * clears the XON/XOFF flags that handshake 2 sets again.
 */
#include "common/comm/SerialLineSettings.h"

#include "common/comm/SerialPortIOExc.h"

namespace {

speed_t baudConstant(int baud)
{
    switch (baud) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        // 14400, 56000, 128000 and 256000 have no terminal speed either.
        throw InvalidParamSerialPortIOExc("Baud");
    }
}

// Raw bytes in both directions, with breaks and characters received in error marked in the
// input (see SerialLineDecoder), reads that the descriptor's non-blocking mode governs.
void makeRaw(termios& t)
{
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                        IXOFF | IXANY | IMAXBEL);
    // PARMRK marks bad characters only while IGNPAR is off, and INPCK is what makes the driver
    // check parity on input at all.
    t.c_iflag |= PARMRK | INPCK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the carrier line, so a device that never raises it can still be used; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void applyLine(termios& t, int baud, int dataBits, int parity, int stopBits, int handshake)
{
    // Looked up before any line field changes, so a refused baud leaves only the raw mode in t.
    const speed_t speed = baudConstant(baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);

    tcflag_t size = 0;
    switch (dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        throw InvalidParamSerialPortIOExc("Data bits");
    }
    // CSIZE is a multi-bit field, so it is cleared first: CS7 merged into an old CS8 would still
    // read as CS8.
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;

    tcflag_t parityBits = 0;
    switch (parity) {
    case 0:
        break;
    case 1:
        parityBits = PARENB | PARODD;
        break;
    case 2:
        parityBits = PARENB;
        break;
    case 3:
        // With CMSPAR the parity bit is constant, and PARODD selects 1 (mark) rather than 0
        // (space).
        parityBits = PARENB | CMSPAR | PARODD;
        break;
    case 4:
        parityBits = PARENB | CMSPAR;
        break;
    default:
        throw InvalidParamSerialPortIOExc("Parity");
    }
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR)) | parityBits;

    // One and a half stop bits are sent as two.
    if (stopBits == 1 || stopBits == 2) {
        t.c_cflag |= CSTOPB;
    } else {
        t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    }

    switch (handshake) {
    case 0:
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        break;
    case 1:
        t.c_cflag |= CRTSCTS;
        break;
    case 2:
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        t.c_iflag |= IXON | IXOFF;
        break;
    default:
        throw InvalidParamSerialPortIOExc("Handshake (Flow Control)");
    }
}

}  // namespace

void makeSerialLine(termios& t, int baud, int dataBits, int parity, int stopBits, int handshake)
{
    makeRaw(t);
    applyLine(t, baud, dataBits, parity, stopBits, handshake);
}
