#pragma once

namespace engine {

// Why a web transfer failed; callers branch on the kind, never on the text.
enum class WebError {
    None,
    HostNotResolved,
    ConnectFailed,
    Timeout,
    HttpStatus,     // the server answered with a status of 400 or more
    Interrupted,    // the body ended before its announced length
    RangeMismatch,  // a partial answer that does not continue the bytes held
    Tls,
    Aborted,
    LocalWrite,  // the body could not be stored here (a full disk, a file that cannot be opened)
    Refused,     // the address or name was refused before anything was sent
    Other,
};

}  // namespace engine
