#include "service/postwell/PostwellMail.h"

#include <curl/curl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace postwell {

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = unsigned(uint8_t(in[i])) << 16 | unsigned(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += kB64[v >> 18 & 63];
        out += kB64[v >> 12 & 63];
        out += kB64[v >> 6 & 63];
        out += kB64[v & 63];
    }
    if (i < in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= unsigned(uint8_t(in[i + 1])) << 8;
        out += kB64[v >> 18 & 63];
        out += kB64[v >> 12 & 63];
        out += i + 1 < in.size() ? kB64[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Base64 in lines of 76 characters.
std::string base64Lines(const std::string& in) {
    const std::string b = base64(in);
    std::string out;
    for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

// The subject as encoded words of at most 45 bytes each, cut between UTF-8
// characters; line breaks become spaces (a header is one line).
std::string encodedSubject(std::string s) {
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (s.empty()) return {};
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t n = std::min<size_t>(45, s.size() - i);
        while (n > 1 && i + n < s.size() && (uint8_t(s[i + n]) & 0xC0) == 0x80) --n;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(s.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

// The file name of a path, reduced to characters that need no quoting.
std::string attachmentName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (!(std::isalnum(uint8_t(c)) || c == '.' || c == '_' || c == '-')) c = '_';
    return name.empty() ? std::string("attachment") : name;
}

bool hostText(const std::string& s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(uint8_t(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    });
}

// The URL of the mail server and the name this machine greets with.
bool serverUrl(const std::string& server, std::string* url) {
    std::string scheme = "smtp://", rest = server;
    const std::string smtps = "smtps://";
    if (rest.compare(0, smtps.size(), smtps) == 0) {
        scheme = smtps;
        rest = rest.substr(smtps.size());
    }
    if (!hostText(rest)) return false;
    std::string host = rest, port;
    if (rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos || close < 2) return false;
        host = rest.substr(0, close + 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            port = after.substr(1);
            if (port.empty()) return false;
        }
    } else {
        const size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.find_first_of("[]:") != std::string::npos) return false;
    }
    if (!port.empty() && (port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) ||
                          std::stol(port) < 1 || std::stol(port) > 65535))
        return false;
    char self[256] = {};
    std::string helo = "localhost";
    if (gethostname(self, sizeof self - 1) == 0 && hostText(self) && std::strchr(self, ':') == nullptr) helo = self;
    *url = scheme + rest + "/" + helo;
    return true;
}

// What the conversation with the server reached, from libcurl's trace.
struct Trace {
    std::string step;      // the last command sent (EHLO, STARTTLS, AUTH, MAIL, RCPT, DATA, HELO)
    int replyAfterStep = 0; // the last reply code received after it, 0 for none
    std::string lastReply;
    bool bodyStarted = false;
    bool bodyDone = false;
};

int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* t = static_cast<Trace*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        // Only the command word is kept: an AUTH line carries the password.
        std::string word;
        for (size_t i = 0; i < size && i < 10 && std::isalpha(uint8_t(data[i])); ++i)
            word += char(std::toupper(uint8_t(data[i])));
        if (word.empty() || word == "QUIT" || word == "RSET" || word == "NOOP") return 0;
        if (t->step == "AUTH" && word != "MAIL" && word != "EHLO" && word != "HELO") return 0; // AUTH continuation
        t->step = word;
        t->replyAfterStep = 0;
    } else if (type == CURLINFO_HEADER_IN) {
        if (size >= 3 && std::isdigit(uint8_t(data[0])) && std::isdigit(uint8_t(data[1])) && std::isdigit(uint8_t(data[2]))) {
            t->replyAfterStep = (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0');
            t->lastReply.assign(data, std::min<size_t>(size, 200));
            while (!t->lastReply.empty() && (t->lastReply.back() == '\n' || t->lastReply.back() == '\r'))
                t->lastReply.pop_back();
        }
    }
    return 0;
}

struct Upload {
    const std::string* text;
    size_t at = 0;
    Trace* trace;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    u->trace->bodyStarted = true;
    const size_t n = std::min(size * count, u->text->size() - u->at);
    std::memcpy(buffer, u->text->data() + u->at, n);
    u->at += n;
    if (u->at == u->text->size()) u->trace->bodyDone = true;
    return n;
}

// Whether the transfer failed in setting up TLS (the handshake, or the
// server's certificate or host name not trusted).
bool tlsFailure(CURLcode rc) {
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return true;
    default: return false;
    }
}

// The exit code of a failed transfer: where the conversation stood.
int failure(CURLcode rc, const Trace& t, bool connected) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST: return kNoHostAddress;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return kNotAHost;
    case CURLE_COULDNT_CONNECT: return kConnectFailed;
    case CURLE_LOGIN_DENIED: return kLoginRefused;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK: return kLocalError;
    default: break;
    }
    const bool refused = t.replyAfterStep >= 400;
    // SMTPS: the secure session comes before the greeting, so a handshake or
    // a certificate that fails is a connection made but not answered.
    if (t.step.empty()) return connected || tlsFailure(rc) ? kGreetingFailed : kConnectFailed;
    if (t.step == "EHLO") return t.replyAfterStep != 0 ? kEhloRefused : kEhloNoAnswer;
    if (t.step == "STARTTLS") return refused ? kEhloRefused : kEhloNoAnswer;
    if (t.step == "HELO") return t.replyAfterStep != 0 ? kHeloRefused : kHeloNoAnswer;
    if (t.step == "AUTH") return kLoginRefused;
    if (t.step == "MAIL") return t.replyAfterStep != 0 ? kSenderRefused : kSenderNoAnswer;
    if (t.step == "RCPT") return kRecipientFailed;
    if (t.step == "DATA") {
        if (t.bodyDone) return kBodyNotTaken;
        if (t.bodyStarted) return kBodyNotSent;
        return t.replyAfterStep != 0 ? kDataRefused : kDataNoAnswer;
    }
    return kSocketError;
}

std::string rfc2822Date() {
    char out[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(out, sizeof out, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return out;
}

std::string randomToken() {
    std::random_device rd;
    std::ostringstream s;
    s << std::hex << rd() << rd() << rd();
    return s.str();
}

} // namespace

bool IsMailAddress(const std::string& text) {
    const size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() || text.size() > 254) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return uint8_t(c) > 32 && uint8_t(c) < 127 && !std::strchr("<>()[],;:\\\"", c);
    });
}

std::string BuildMessage(const Account& account, const Mail& mail, const std::string* attachment,
                         const std::string& boundary, const std::string& date) {
    std::string m;
    m += "Date: " + date + "\r\n";
    m += "From: <" + account.sender + ">\r\n";
    m += "To: <" + account.recipient + ">\r\n";
    const std::string subject = encodedSubject(mail.subject);
    m += subject.empty() ? std::string("Subject:\r\n") : "Subject: " + subject + "\r\n";
    m += "Message-ID: <" + randomToken() + ".postwell" + account.sender.substr(account.sender.rfind('@')) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(mail.body);
    if (attachment) {
        const std::string name = attachmentName(mail.attachmentPath);
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/zip; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        m += base64Lines(*attachment);
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

int Send(const Account& account, const Mail& mail, std::string* reason) {
    auto say = [&](const std::string& s) {
        if (reason) *reason = s;
    };
    if (!IsMailAddress(account.recipient)) return say("the recipient is no mail address"), kBadRecipient;
    if (!IsMailAddress(account.sender)) return say("the sender is no mail address"), kBadSender;
    if (account.server.empty()) return say("no mail server"), kNoServer;
    std::string url;
    if (!serverUrl(account.server, &url)) return say("the mail server names no host"), kNotAHost;

    std::string attachment;
    bool attach = false;
    struct stat st {};
    if (!mail.attachmentPath.empty() && stat(mail.attachmentPath.c_str(), &st) == 0) {
        std::ifstream in(mail.attachmentPath, std::ios::binary);
        if (!S_ISREG(st.st_mode) || !in) return say("the attachment cannot be read"), kLocalError;
        attachment.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return say("the attachment cannot be read"), kLocalError;
        attach = true;
    }
    const std::string message =
        BuildMessage(account, mail, attach ? &attachment : nullptr, "=_postwell_" + randomToken(), rfc2822Date());

    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return say("libcurl cannot start"), kLocalError;
    CURL* curl = curl_easy_init();
    if (!curl) return say("libcurl cannot start"), kLocalError;
    Trace trace;
    Upload upload{&message, 0, &trace};
    char error[CURL_ERROR_SIZE] = {};
    const std::string from = "<" + account.sender + ">";
    const std::string to = "<" + account.recipient + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(account.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, account.caFile.c_str());
    if (!account.password.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(10L, account.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, account.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds the trace, which prints nothing
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onTrace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &trace);
    const CURLcode rc = curl_easy_perform(curl);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    if (rc == CURLE_OK) return say("sent"), kSent;
    const int code = failure(rc, trace, connectTime > 0);
    // A server that refused is quoted first (its reason is what the support
    // reads), then what failed on this side and at which step.
    std::string local = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
    if (!trace.step.empty()) local += " at " + trace.step;
    const bool serverRefused = !trace.lastReply.empty() && (trace.lastReply[0] == '4' || trace.lastReply[0] == '5');
    if (serverRefused) say(trace.lastReply + " (" + local + ")");
    else say(trace.lastReply.empty() ? local : local + ", last reply: " + trace.lastReply);
    return code;
}

} // namespace postwell
