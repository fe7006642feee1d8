// SPDX-License-Identifier: MIT
#pragma once

class QTcpSocket;

namespace dds::scpi {

// A client that leaves Nagle's algorithm on (PyVISA's socket resource) holds its next line
// until the server has acknowledged the one before; a command has no answer to carry that
// acknowledgement, so without these the pair "FREQ ..." then "*OPC?" waits for the delayed
// ACK timer (40 ms on Linux) instead of taking a fraction of a millisecond.

// Answers leave at once, never held back behind an unacknowledged one (TCP_NODELAY).
void sendWithoutDelay(QTcpSocket &socket);
// Acknowledges what has been read now, and keeps acknowledging at once for a while. Linux
// drops back to delayed ACKs by itself, so this is done again after each read; elsewhere it
// does nothing.
void acknowledgeAtOnce(QTcpSocket &socket);

} // namespace dds::scpi
