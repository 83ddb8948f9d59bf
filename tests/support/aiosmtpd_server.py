#!/usr/bin/python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for the diagnosis mail's tests.

    aiosmtpd_server.py CERT KEY USER PASSWORD MODE

MODE "starttls": plain connection, STARTTLS offered and required before AUTH;
"smtps": TLS from the first byte. AUTH PLAIN and LOGIN accept USER with
PASSWORD only. The server prints "PORT <n>" once it takes connections, a line
"MAIL <from> <to> <bytes>" for each message it takes, and ends when its
standard input closes (or after ten minutes at most).
"""
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    cert, key, user, password, mode = sys.argv[1:6]
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            print("MAIL %s %s %d" % (envelope.mail_from, ",".join(envelope.rcpt_tos), len(envelope.content)),
                  flush=True)
            return "250 Message accepted for delivery"

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    options = dict(hostname="127.0.0.1", port=port, authenticator=authenticate, auth_require_tls=True,
                   ready_timeout=30)
    if mode == "smtps":
        controller = Controller(Handler(), ssl_context=context, server_hostname="127.0.0.1", **options)
    else:
        controller = Controller(Handler(), tls_context=context, require_starttls=True, **options)
    controller.start()
    print("PORT %d" % port, flush=True)
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(600)
    controller.stop()


if __name__ == "__main__":
    main()
