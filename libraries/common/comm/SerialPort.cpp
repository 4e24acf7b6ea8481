#include "common/comm/SerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/comm/SerialLineSettings.h"
#include "common/comm/SerialPortIOExc.h"
#include "common/sys/UserFolders.h"

namespace {

// DTR and RTS: held on without flow control and under RTS/CTS (where the driver then drives
// RTS), off under XON/XOFF. Devices without modem lines (pseudo-terminals) refuse the call,
// which changes nothing for them.
void setModemLines(int fd, int handshake)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, handshake == 2 ? TIOCMBIC : TIOCMBIS, &lines);
}

// Pseudo-terminal slaves (their driver keeps 8 data bits without parity whatever is asked).
bool isPseudoTerminal(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// "COMn" with n from 1: n, else 0.
long comNumber(const char* name)
{
    if (::strncasecmp(name, "COM", 3) != 0) {
        return 0;
    }
    const char* digits = name + 3;
    const size_t len = std::strlen(digits);
    if (len == 0 || len > 6 || std::strspn(digits, "0123456789") != len) {
        return 0;
    }
    return std::strtol(digits, nullptr, 10);
}

// The folder of the user's port links; empty when no configuration folder is known.
std::string portLinkFolder()
{
    const std::string config = userConfigFolder();
    return config.empty() ? config : config + "/ports";
}

}  // namespace

void SerialStreamSource::releaseDevice(int fd)
{
    ::ioctl(fd, TIOCNXCL);
}

SerialPort::SerialPort(const char* portName, int receiveQueueSize, int transmitQueueSize)
    : in_(nullptr, nullptr, std::max(receiveQueueSize, 16)),
      deviceName_(resolveDeviceName(portName)),
      receiveQueueSize_(std::max(receiveQueueSize, 16)),
      transmitQueueSize_(std::max(transmitQueueSize, 16))
{
    bindStreams();
}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::bindStreams()
{
    in_.setSource(&source_);
    out_.setSource(&source_);
    in_.setCancelEvent(&cancelEvent_);
    out_.setCancelEvent(&cancelEvent_);
}

int SerialPort::open(int baud, int dataBits, int parity, int stopBits, int handshake)
{
    if (source_.isOpen()) {
        return OPEN_ALREADY_OPEN;
    }
    if (deviceName_.empty()) {
        return OPEN_FAILED;
    }
    const int fd = ::open(deviceName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == EBUSY ? OPEN_ALREADY_OPEN : OPEN_FAILED;
    }
    // The terminal's exclusive mode keeps other users out but not a privileged one; the lock
    // on the open file keeps out every other user of this program.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? OPEN_ALREADY_OPEN : OPEN_FAILED;
    }
    source_.setHandle(fd);
    if (::isatty(fd) == 0) {
        return OPEN_FAILED;
    }

    try {
        if (::ioctl(fd, TIOCEXCL) != 0) {
            throw SerialPortIOExc("::SetCommState()", errno);
        }
        setBlocking(false);
        termios t{};
        if (::tcgetattr(fd, &t) != 0) {
            throw SerialPortIOExc("::GetCommState()", errno);
        }
        const tcflag_t driverFrame = t.c_cflag & (CSIZE | PARENB);
        makeSerialLine(t, baud, dataBits, parity, stopBits, handshake);
        if (isPseudoTerminal(fd)) {
            // A virtual line carries bytes, not bits: asking its driver for another frame would
            // be reported as a refusal although nothing on it depends on the frame.
            t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | driverFrame;
        }
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            throw SerialPortIOExc("::SetCommState()", errno);
        }
        setModemLines(fd, handshake);
        ::tcflush(fd, TCIOFLUSH);
        in_.resetLineCounters();
    } catch (const SerialPortIOExc& e) {
        close();
        return openFailureCode(e.getErrorNumber());
    } catch (const Exc&) {
        const int err = errno;
        close();
        return openFailureCode(err);
    }
    return OPEN_SUCCESS;
}

bool SerialPort::purge(bool input, bool output)
{
    const auto handle = source_.acquire();
    if (!handle) {
        throw IOStreamClosedExc();
    }
    if (!input && !output) {
        return false;
    }
    const int queue = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    if (::tcflush(handle->get(), queue) != 0) {
        throw SerialPortIOExc("::PurgeComm()", errno);
    }
    if (input) {
        in_.abortTransfers();
    }
    if (output) {
        out_.abortTransfers();
    }
    return true;
}

bool SerialPort::isOpen() const
{
    return source_.isOpen();
}

void SerialPort::setBlocking(bool blocking)
{
    const auto handle = source_.acquire();
    if (!handle) {
        throw IOStreamClosedExc();
    }
    termios t{};
    if (::tcgetattr(handle->get(), &t) != 0) {
        throw SerialPortIOExc("::GetCommTimeouts()", errno);
    }
    // Reads never wait in the driver (the descriptor is non-blocking); with a minimum of one byte
    // an empty queue reads as "try again" and 0 bytes only as a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(handle->get(), TCSANOW, &t) != 0) {
        throw SerialPortIOExc("::SetCommTimeouts()", errno);
    }
    in_.setBlockingChunks(blocking);
}

int SerialPort::openFailureCode(int errorNumber)
{
    if (errorNumber == 0 || errorNumber == OPEN_SUCCESS || errorNumber == OPEN_ALREADY_OPEN ||
        errorNumber == OPEN_FAILED) {
        return EIO;
    }
    return errorNumber;
}

bool SerialPort::isValidPort(const char* portName)
{
    SerialPort port(portName, 32, 32);
    return port.open(115200, 8, 0, 0, 0) == OPEN_SUCCESS;
}

std::string SerialPort::resolveDeviceName(const char* portName)
{
    if (portName == nullptr || *portName == '\0') {
        return std::string();
    }
    if (portName[0] == '/') {
        return portName;
    }
    const long n = comNumber(portName);
    if (n < 1) {
        return std::string();
    }
    const std::string wanted = "COM" + std::to_string(n);
    const std::string folder = portLinkFolder();
    if (!folder.empty()) {
        if (DIR* dir = ::opendir(folder.c_str())) {
            std::string found;
            while (const dirent* entry = ::readdir(dir)) {
                if (::strcasecmp(entry->d_name, wanted.c_str()) != 0) {
                    continue;
                }
                const std::string path = folder + "/" + entry->d_name;
                struct stat st {};
                if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                    found = path;
                    break;
                }
            }
            ::closedir(dir);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}
