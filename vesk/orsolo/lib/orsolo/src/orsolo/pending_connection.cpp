/*
 * Bundles a socket with its address and a last-activity time; construction throws an
 * invalid-parameter error when the socket pointer is empty.
 */
#include <quorvane/orsolo/pending_connection.h>

#include <quennic/util/exception.h>

namespace quorvane::orsolo {

PendingConnection::PendingConnection(SocketPtr socket, quennic::stream::Address address,
                                     std::int64_t lastActivityTime)
    : socket(std::move(socket)), address(std::move(address)), lastActivityTime(lastActivityTime) {
    // Checks the member, because the parameter is empty after the move.
    if (!this->socket) {
        quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
    }
}

}  // namespace quorvane::orsolo
