// Postwell: sends the remote diagnosis mail for the board service.
//
//   Postwell RECIPIENT SENDER SERVER SUBJECT BODY ATTACHMENT USER [--allow-plain] [--cacert=FILE]
//
// The account's password comes as one line on standard input (an empty line
// or none: no login); it is never an argument. The exit code says how far
// the mail got (PostwellMail.h); one line on standard error says why.
#include "service/postwell/PostwellMail.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: Postwell RECIPIENT SENDER SERVER SUBJECT BODY ATTACHMENT USER [--allow-plain] "
                     "[--cacert=FILE]\n(the password is read from standard input)\n");
        return postwell::kLocalError;
    }
    postwell::Account account;
    postwell::Mail mail;
    account.recipient = argv[1];
    account.sender = argv[2];
    account.server = argv[3];
    mail.subject = argv[4];
    mail.body = argv[5];
    mail.attachmentPath = argv[6];
    account.user = argv[7];
    for (int i = 8; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--allow-plain") {
            account.allowPlain = true;
        } else if (a.rfind("--cacert=", 0) == 0) {
            account.caFile = a.substr(9);
        } else {
            std::fprintf(stderr, "Postwell: unknown option %s\n", argv[i]);
            return postwell::kLocalError;
        }
    }
    std::getline(std::cin, account.password);
    if (!account.password.empty() && account.password.back() == '\r') account.password.pop_back();
    std::string reason;
    const int code = postwell::Send(account, mail, &reason);
    std::fill(account.password.begin(), account.password.end(), '\0');
    std::fprintf(stderr, "Postwell: %d %s\n", code, reason.c_str());
    return code;
}
