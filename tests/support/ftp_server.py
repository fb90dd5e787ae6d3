#!/usr/bin/env python3
"""Loopback FTP server for the tests (pyftpdlib).

Serves --root read-only on 127.0.0.1 to an anonymous login, or only to --user with the password of
the environment variable KESTROV_FTP_PASSWORD (never the command line). With --stall it accepts
connections and then says nothing at all, as a server behind a broken firewall does; with --trickle
it sends the contents of files at 2 bytes a second. Every command a client sends is appended to --log
(the command word only, and the argument except for PASS), and so are "INCOMPLETE <file>" for a
download the client did not wait for and "CLOSED" when a client's connection ends ("CONNECT" too
when stalling). Prints "PORT <n>" once it accepts connections.

A line "RESET <n>" on standard input (not when stalling) waits until every client has gone, empties
the log and answers "READY <n>": whatever the log holds after that answer came from later clients.
"""

import argparse
import logging
import os
import socket
import sys
import threading
import time

RESET_TIMEOUT_S = 10
log_lock = threading.Lock()


def append(log, line):
    with log_lock, open(log, "a") as f:
        f.write(line + "\n")


class Clients:
    """Counts the open control connections; a client's last log line is written before it leaves."""

    def __init__(self):
        self.lock = threading.Lock()
        self.open = 0

    def add(self, step):
        with self.lock:
            self.open += step

    def count(self):
        with self.lock:
            return self.open


def answer_resets(clients, log):
    for line in sys.stdin:
        word, _, generation = line.strip().partition(" ")
        if word != "RESET":
            continue
        deadline = time.monotonic() + RESET_TIMEOUT_S
        while clients.count() > 0 and time.monotonic() < deadline:
            time.sleep(0.005)
        if clients.count() > 0:
            print(f"BUSY {generation}", flush=True)
            continue
        with log_lock:
            open(log, "w").close()
        print(f"READY {generation}", flush=True)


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

    # Imported only here: a stalling server starts in a fraction of the time without it.
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, os.environ.get("KESTROV_FTP_PASSWORD", ""), args.root, perm="elr")
    else:
        authorizer.add_anonymous(args.root, perm="elr")

    clients = Clients()

    class Handler(FTPHandler):
        def on_connect(self):
            clients.add(1)

        def on_disconnect(self):
            append(args.log, "CLOSED")
            clients.add(-1)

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
    threading.Thread(target=answer_resets, args=(clients, args.log), daemon=True).start()
    print(f"PORT {server.address[1]}", flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
