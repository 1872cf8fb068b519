#pragma once

#include <optional>

namespace vitrana {

class DbError;

/// Why a server turned a link away at its greeting or login, the same way at every new try. Each
/// such try counts on the server toward `max_connect_errors`, past which it blocks this machine for
/// every client until `FLUSH HOSTS`.
enum class LinkRefusal {
    Tls,          ///< the TLS the mode demands could not be had: none offered, none in common, a certificate refused
    LoginMethod,  ///< the server asked for a login method the mode refuses, or the client's own method failed
    AccessDenied, ///< the server refused the login itself (1045, 1698)
};

/// The refusal @p error, thrown by Connection::open(), stands for; nothing for another failure (a
/// server down or out of reach, a lost or timed-out link, a setting of ours), which asks nothing of
/// the server's count.
std::optional<LinkRefusal> linkRefusal(const DbError &error);

} // namespace vitrana
