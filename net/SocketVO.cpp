/*
 * Sets the descriptor to -1 on closing, so the destructor can follow an explicit close.
 */
#include "net/SocketVO.h"

#include <unistd.h>

SocketVO::~SocketVO() {
    close();
}

void SocketVO::close() {
    if (socket >= 0) ::close(socket);
    socket = -1;
    _serialNumber = 0;
}
