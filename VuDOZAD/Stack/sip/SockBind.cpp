// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/SockBind.h"

#include "VuDOZAD/Stack/base/Status.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>

int pj_sock_bind_2(int sock, sockaddr_in* address, quint16 port) {
    if (!address)
        return stack::Status::InvalidArgument;
    address->sin_port = htons(port);
    // errno is cleared first so that, if bind fails, any non-zero errno came from bind; a failure
    // that sets none yields NoErrno.
    errno = 0;
    if (bind(sock, reinterpret_cast<const sockaddr*>(address), sizeof(sockaddr_in)) == 0)
        return stack::Status::Success;
    return errno ? stack::Status::fromErrno(errno) : stack::Status::NoErrno;
}
