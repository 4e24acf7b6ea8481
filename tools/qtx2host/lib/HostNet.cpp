/*
 * Sets up the endpoints on which the host can be reached: a listening TCP socket, or a
 * pseudo-terminal with a symbolic link named like a COM port. openPty yields the path that such a
 * link can point to, and removeComLink needs the same target again to recognise the link. Failures
 * to set something up are thrown as Exc, whereas the queries boundPort and peerName answer with 0
 * or "?". Descriptors that are returned belong to the caller.
 */
#include "qtx2host/lib/HostNet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/sys/UserFolders.h"
#include "common/util/Exc.h"

namespace {

std::string errnoText(int err)
{
    return std::system_category().message(err);
}

// The error number is passed in rather than read from errno here, because building the message or
// cleaning up could overwrite errno, and some calls return their error instead.
[[noreturn]] void fail(const std::string& what, int err)
{
    const std::string text = "qtx2host: " + what + ": " + errnoText(err);
    throw Exc(text.c_str());
}

std::string hostPort(const sockaddr* sa, socklen_t len)
{
    char host[NI_MAXHOST] = {};
    char serv[NI_MAXSERV] = {};
    if (::getnameinfo(sa, len, host, sizeof(host), serv, sizeof(serv), NI_NUMERICHOST | NI_NUMERICSERV) !=
        0) {
        return "?";
    }
    // The brackets keep the port apart from the colons within an IPv6 address.
    if (sa->sa_family == AF_INET6) {
        return std::string("[") + host + "]:" + serv;
    }
    return std::string(host) + ":" + serv;
}

}  // namespace

int openListener(const std::string& address, int port)
{
    const std::string where = address + ":" + std::to_string(port);
    if (port < 0 || port > 65535) {
        const std::string text = "qtx2host: invalid port " + std::to_string(port) + " (0 to 65535)";
        throw Exc(text.c_str());
    }
    addrinfo hints{};
    // Either IP version will do. With AI_PASSIVE, an empty address, passed as null, means all
    // local interfaces; port 0 lets the system pick a free port, which boundPort then tells.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc =
        ::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        const std::string text = "qtx2host: cannot resolve address '" + address + "': " + ::gai_strerror(rc);
        throw Exc(text.c_str());
    }
    // Reported if the list holds no candidate at all; otherwise the error of the last failed
    // candidate replaces it.
    int err = EADDRNOTAVAIL;
    int fd = -1;
    // Candidates are tried in the resolver's order, and the loop ends at the first that listens.
    for (addrinfo* ai = found; ai != nullptr && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        // Lets a restarted host bind its port again while connections of the previous run are
        // still in TIME_WAIT.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
            // Saved before close, which may change errno.
            err = errno;
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        fail("cannot listen on " + where, err);
    }
    return fd;
}

int boundPort(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
        return 0;
    }
    // The port is stored in network byte order, and its place depends on the address family.
    if (ss.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&ss)->sin_port);
    }
    if (ss.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&ss)->sin6_port);
    }
    return 0;
}

std::string peerName(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
        return "?";
    }
    return hostPort(reinterpret_cast<const sockaddr*>(&ss), len);
}

PtyPair openPty()
{
    // Both ends are opened. While the caller keeps the slave open, the master sees no hang-up when
    // a client closes the terminal. O_NOCTTY keeps either end from becoming the process's
    // controlling terminal.
    PtyPair pty;
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0) {
        fail("cannot open a pseudo-terminal (posix_openpt)", errno);
    }
    try {
        ::fcntl(pty.master, F_SETFD, FD_CLOEXEC);
        if (::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
            fail("cannot unlock the pseudo-terminal", errno);
        }
        char name[256] = {};
        // ptsname_r returns the error number itself, so rc is reported and not errno.
        const int rc = ::ptsname_r(pty.master, name, sizeof(name));
        if (rc != 0) {
            fail("cannot name the pseudo-terminal", rc);
        }
        pty.path = name;
        pty.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (pty.slave < 0) {
            fail("cannot open " + pty.path, errno);
        }
        // Raw mode switches off echo, line buffering and the translation of line ends and control
        // characters, so that binary packets pass unchanged.
        termios t{};
        if (::tcgetattr(pty.slave, &t) != 0) {
            fail("cannot read the settings of " + pty.path, errno);
        }
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B115200);
        ::cfsetospeed(&t, B115200);
        if (::tcsetattr(pty.slave, TCSANOW, &t) != 0) {
            fail("cannot set " + pty.path + " raw", errno);
        }
        // Only the master is made non-blocking, and the flags it already has are kept.
        const int flags = ::fcntl(pty.master, F_GETFL);
        if (flags < 0 || ::fcntl(pty.master, F_SETFL, flags | O_NONBLOCK) != 0) {
            fail("cannot make the pseudo-terminal non-blocking", errno);
        }
    } catch (...) {
        // A failure at any step closes whatever was opened so far before the exception goes on.
        closePty(pty);
        throw;
    }
    return pty;
}

void closePty(PtyPair& pty)
{
    if (pty.slave >= 0) {
        ::close(pty.slave);
    }
    if (pty.master >= 0) {
        ::close(pty.master);
    }
    // Forgets the old numbers, which the system may soon give to other files.
    pty = PtyPair{};
}

bool isComName(const std::string& name)
{
    // The length is tested first, so that name[3] exists. One to three digits without a leading
    // zero remain: COM1 and COM255 pass, while COM0, COM01, COM256 and com1 do not.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0') {
        return false;
    }
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return std::atoi(name.c_str() + 3) <= 255;
}

std::string comLinkFolder()
{
    const std::string config = userConfigFolder();
    if (config.empty()) {
        throw Exc("qtx2host: cannot place the COM port link: neither XDG_CONFIG_HOME nor the user's home "
                  "folder is known");
    }
    return config + "/ports";
}

std::string makeComLink(const std::string& name, const std::string& target)
{
    // The check also keeps slashes out of the name, so the link cannot land outside the folder.
    if (!isComName(name)) {
        const std::string text = "qtx2host: invalid COM port name '" + name + "' (COM1 to COM255)";
        throw Exc(text.c_str());
    }
    const std::string folder = comLinkFolder();
    std::error_code ec;
    // Folders that exist already are no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        fail("cannot create " + folder, ec.value());
    }
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat looks at the entry itself and not at what it points to, so a link left dangling by an
    // earlier run is recognised and replaced, while a real file or folder is refused.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        const std::string text = "qtx2host: " + path + " exists and is not a symbolic link";
        throw Exc(text.c_str());
    }
    // The link is made under a temporary name and renamed into place, because symlink fails on an
    // existing name whereas rename replaces it in one step: whoever opens the path meets the old
    // link or the new one, never a gap. The process id keeps two hosts from sharing a temporary
    // name, and the unlink clears a leftover with the same id.
    const std::string temp = path + ".new" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(target.c_str(), temp.c_str()) != 0) {
        fail("cannot create the link " + temp, errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail("cannot create the link " + path, err);
    }
    return path;
}

void removeComLink(const std::string& linkPath, const std::string& target)
{
    if (linkPath.empty()) {
        return;
    }
    char buf[4096] = {};
    // readlink adds no terminating null, so the string is built from the count it returns.
    const ssize_t n = ::readlink(linkPath.c_str(), buf, sizeof(buf) - 1);
    // Removed only if it still points to this target; a link that another host has since put in
    // its place stays.
    if (n > 0 && target == std::string(buf, static_cast<size_t>(n))) {
        ::unlink(linkPath.c_str());
    }
}
