// SPDX-License-Identifier: MIT
#include "scpi/server/prompt_replies.h"

#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace dds::scpi {

void sendWithoutDelay(QTcpSocket &socket) {
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void acknowledgeAtOnce(QTcpSocket &socket) {
#ifdef TCP_QUICKACK
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return;
    // Qt has no option for it. A failure only costs the delay it avoids.
    const int on = 1;
    (void)::setsockopt(static_cast<int>(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    (void)socket;
#endif
}

} // namespace dds::scpi
