#!/usr/bin/env python3
"""Loopback FTP server for the tests (pyftpdlib).

Serves --root read-only on 127.0.0.1 to an anonymous login, or only to --user with the password of
the environment variable KESTROV_FTP_PASSWORD (never the command line). With --stall it accepts
connections and then says nothing at all, as a server behind a broken firewall does. Every command
a client sends is appended to --log (the command word only, and the argument except for PASS).
Prints "PORT <n>" once it accepts connections.
"""

import argparse
import logging
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def serve_stalled(log):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(f"PORT {listener.getsockname()[1]}", flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        with open(log, "a") as f:
            f.write("CONNECT\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user")
    parser.add_argument("--stall", action="store_true")
    args = parser.parse_args()
    logging.disable(logging.CRITICAL)

    if args.stall:
        serve_stalled(args.log)
        return

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, os.environ.get("KESTROV_FTP_PASSWORD", ""), args.root, perm="elr")
    else:
        authorizer.add_anonymous(args.root, perm="elr")

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            with open(args.log, "a") as f:
                f.write(cmd + ("" if cmd == "PASS" or not arg else " " + arg) + "\n")
            super().pre_process_command(line, cmd, arg)

    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(f"PORT {server.address[1]}", flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
