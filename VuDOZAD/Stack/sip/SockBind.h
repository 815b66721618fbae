// SPDX-License-Identifier: GPL-3.0-or-later
// Binding an IPv4 datagram socket to an address with a given port. Any thread.
#pragma once

#include <QtGlobal>
#include <netinet/in.h>

// Writes `port` into `address` in network order and binds `sock` with the IPv4 address length.
// Returns Status::Success, the OS error as a stack status, -1 when the system gives no error
// number, or InvalidArgument when `address` is null (checked before anything is touched).
int pj_sock_bind_2(int sock, sockaddr_in* address, quint16 port);
