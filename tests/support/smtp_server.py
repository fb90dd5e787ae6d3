#!/usr/bin/env python3
"""Loopback SMTP server for the tests (aiosmtpd).

Listens on 127.0.0.1, offers STARTTLS with the given certificate unless --no-starttls, or speaks TLS
from the first byte with --implicit-tls. Requires a login when a user is given, over TLS only; with
--no-starttls the login is accepted in clear, so a test can show that the client never sends one. The password comes from the environment variable
KESTROV_SMTP_PASSWORD, never from the command line.

Every message is saved as NNNN.eml (the bytes as received) with NNNN.json next to it: the envelope,
the session (TLS, login) and the message as Python's email package decodes it. Every login attempt
adds a line to logins.jsonl. Prints "PORT <n>" once it accepts connections.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def write_atomically(path, data):
    partial = path + ".part"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def encrypted(server, session):
    return session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None


def defects_of(message):
    found = []
    for part in message.walk():
        found += [type(d).__name__ for d in part.defects]
        for name, value in part.items():
            found += [f"{name}: {type(d).__name__}" for d in getattr(value, "defects", ())]
    return found


def decoded(raw):
    """The message as a mail program would show it."""
    message = email.message_from_bytes(raw, policy=email.policy.default)
    out = {
        "subject": str(message.get("Subject", "")),
        "headers": [[name, str(value)] for name, value in message.items()],
        "content_type": message.get_content_type(),
        "charset": "",
        "body_type": "",
        "body": "",
        "attachments": [],
        "defects": defects_of(message),
    }
    body = message.get_body(preferencelist=("html", "plain"))
    if body is not None:
        out["charset"] = body.get_content_charset() or ""
        out["body_type"] = body.get_content_type()
        out["body"] = body.get_content()
    for part in message.iter_attachments():
        out["attachments"].append(
            {
                "filename": part.get_filename() or "",
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
            }
        )
    return out


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, f"{self.count:04d}")
        raw = envelope.original_content
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": encrypted(server, session),
            "login": "",
        }
        auth = getattr(session, "auth_data", None)
        if isinstance(auth, LoginPassword):
            info["login"] = auth.login.decode("utf-8", "replace")
        try:
            info.update(decoded(raw))
        except Exception as error:  # the raw bytes are still saved for the test to look at
            info["parse_error"] = repr(error)
        write_atomically(stem + ".eml", raw)
        write_atomically(stem + ".json", json.dumps(info, ensure_ascii=False).encode("utf-8"))
        return "250 2.0.0 Message accepted"


class Authenticator:
    def __init__(self, user, password, folder):
        self.user = user.encode("utf-8")
        self.password = password.encode("utf-8")
        self.log = os.path.join(folder, "logins.jsonl")

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (
            isinstance(auth_data, LoginPassword)
            and auth_data.login == self.user
            and auth_data.password == self.password
        )
        login = auth_data.login.decode("utf-8", "replace") if isinstance(auth_data, LoginPassword) else ""
        with open(self.log, "a", encoding="utf-8") as f:
            attempt = {"user": login, "mechanism": mechanism, "success": ok, "tls": encrypted(server, session)}
            f.write(json.dumps(attempt) + "\n")
        # handled=False lets the server answer 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=auth_data)


async def serve(args):
    context = None
    if not args.no_starttls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    starttls = context if not args.implicit_tls else None
    password = os.environ.get("KESTROV_SMTP_PASSWORD", "")
    login_needed = bool(args.user)

    handler = Handler(args.folder)

    def session():
        return SMTP(
            handler,
            hostname="localhost",
            tls_context=starttls,
            require_starttls=starttls is not None,
            auth_required=login_needed,
            # Only the STARTTLS server needs the check: the implicit one is encrypted throughout.
            auth_require_tls=starttls is not None,
            authenticator=Authenticator(args.user, password, args.folder) if login_needed else None,
        )

    loop = asyncio.get_running_loop()
    implicit = context if args.implicit_tls else None
    server = await loop.create_server(session, host="127.0.0.1", port=args.port, ssl=implicit)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="")
    parser.add_argument("--no-starttls", action="store_true")
    parser.add_argument("--implicit-tls", action="store_true")
    args = parser.parse_args()
    if args.no_starttls and args.implicit_tls:
        parser.error("--no-starttls and --implicit-tls exclude each other")
    if not args.no_starttls and not (args.cert and args.key):
        parser.error("TLS needs --cert and --key")
    # A login accepted in clear is what the --no-starttls server is for; its warning is noise.
    warnings.simplefilter("ignore")
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
