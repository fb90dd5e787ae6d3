#!/usr/bin/env python3
"""Loopback FTP server for the tests (pyftpdlib).

Serves --root read-only on 127.0.0.1 to an anonymous login, or only to --user with the password of
the environment variable KESTROV_FTP_PASSWORD (never the command line). With --stall it accepts
connections and then says nothing at all, as a server behind a broken firewall does; with --trickle
it sends the contents of files at 2 bytes a second. Every command a client sends is appended to --log
(the command word only, and the argument except for PASS), and so are "INCOMPLETE <file>" for a
download the client did not wait for and "CLOSED" when a client's connection ends ("CONNECT" too
when stalling). Prints "PORT <n>" once it accepts connections.
"""

import argparse
import logging
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def append(log, line):
    with open(log, "a") as f:
        f.write(line + "\n")


def hold_silently(connection, log):
    try:
        while connection.recv(4096):
            pass
    except OSError:
        pass
    append(log, "CLOSED")


def serve_stalled(log):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(f"PORT {listener.getsockname()[1]}", flush=True)
    while True:
        connection, _ = listener.accept()
        append(log, "CONNECT")
        threading.Thread(target=hold_silently, args=(connection, log), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--trickle", action="store_true")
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
        def on_disconnect(self):
            append(args.log, "CLOSED")

        def on_incomplete_file_sent(self, file):
            append(args.log, "INCOMPLETE " + os.path.basename(file))

        def pre_process_command(self, line, cmd, arg):
            append(args.log, cmd + ("" if cmd == "PASS" or not arg else " " + arg))
            super().pre_process_command(line, cmd, arg)

    class TricklingDTPHandler(ThrottledDTPHandler):
        write_limit = 2

    Handler.authorizer = authorizer
    if args.trickle:
        Handler.dtp_handler = TricklingDTPHandler
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(f"PORT {server.address[1]}", flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
