// The mail of the remote diagnosis: the message (text and the log package as
// MIME parts) and its sending over SMTP with libcurl, with the result as one
// of the exit codes the board service shows a text for.
#pragma once

#include <string>

namespace postwell {

// Exit codes of Postwell (the board service shows a text for each).
enum Result : int {
    kSent = 0,
    kBadRecipient = 1,     // the recipient is missing or no mail address
    kBadSender = 2,        // the sender is missing or no mail address
    kNoServer = 3,         // no mail server given
    kNoHostAddress = 4,    // the mail server's name does not resolve
    kLocalError = 5,       // arguments, the attachment, libcurl itself
    kSocketError = 6,      // the network failed outside every step below
    kNotAHost = 7,         // the mail server's text names no host
    kConnectFailed = 8,    // no connection to the mail server
    kGreetingFailed = 9,   // connected, but no (secure) greeting
    kEhloRefused = 10,     // EHLO refused, or no STARTTLS where it is required
    kEhloNoAnswer = 11,    // no answer to EHLO, or the secure session failed
    kLoginRefused = 12,    // AUTH refused or not offered
    kHeloRefused = 13,
    kHeloNoAnswer = 14,
    kSenderRefused = 15,   // MAIL FROM refused
    kSenderNoAnswer = 16,  // no answer to MAIL FROM
    kRecipientFailed = 17, // RCPT TO refused or not answered
    kDataRefused = 18,     // DATA refused
    kDataNoAnswer = 19,    // no answer to DATA
    kBodyNotSent = 20,     // the message broke off while it was sent
    kBodyNotTaken = 21,    // the server refused or did not confirm the message
};

struct Account {
    std::string recipient;
    std::string sender;
    // "host", "host:port" (STARTTLS, port 25 unless given) or
    // "smtps://host[:port]" (TLS from the start, port 465 unless given).
    std::string server;
    std::string user;
    std::string password; // empty: no login
    std::string caFile;   // empty: the system's certificate authorities
    bool allowPlain = false; // true: STARTTLS when offered, else plain text
    long timeoutSeconds = 25;
};

struct Mail {
    std::string subject;
    std::string body;
    std::string attachmentPath; // a missing file is left out; an unreadable one is an error
};

// The message in CRLF lines: headers, the body as UTF-8 text and the
// attachment (when given) as application/zip, both base64.
std::string BuildMessage(const Account& account, const Mail& mail, const std::string* attachment,
                         const std::string& boundary, const std::string& date);

// Whether text is a plain mail address (local@domain, printable ASCII, none
// of the characters that would end an SMTP path or a header).
bool IsMailAddress(const std::string& text);

// Sends the mail; reason gets a line on what failed (never the password).
int Send(const Account& account, const Mail& mail, std::string* reason);

} // namespace postwell
