/*
 * Closes the system descriptor on destruction once it was marked closed.
 */
#include "common/net/SharedDescriptor.h"

#include <unistd.h>

SharedDescriptor::~SharedDescriptor()
{
    if (closed_.load() && fd_ >= 0) {
        ::close(fd_);
    }
}
