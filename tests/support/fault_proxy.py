#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that delays, resets, refuses or stalls the link to a local server.

Tests put it between the program and the test database to make link faults happen on demand:

    fault_proxy.py [--target-port PORT] [--parent PID] [--lifetime SECONDS]

PORT defaults to $VITRANA_TEST_PORT; the target host is always 127.0.0.1. On start the proxy
prints one line, "listen <port> control <port>", on standard output. Commands are lines, read
from standard input (replies on standard output) or from any client of the control port
(replies on that connection); every command gets exactly one reply line, "ok ..." or "error ...".

    delay MS                  hold every chunk MS ms before forwarding it, in each direction:
                              a request and its reply gain 2*MS. Chunks keep their order and are
                              not serialised: a burst read at once goes out at once, MS later.
    reset BYTES [up|down|both]
                              reset (RST) every connection, open ones and later ones, once BYTES
                              more bytes went through it in the given direction (up: towards the
                              server, down: towards the client, both: the sum; default both).
                              At most BYTES are forwarded. "reset 0" resets open ones now.
    reset off                 no more resets
    refuse on [MS]            refuse new connections (the port stays ours but is not listening,
                              so connecting fails with "connection refused"), for MS ms if given
    refuse reset [MS]         accept new connections and reset them at once
    refuse off                accept again
    stall on [MS]             stop forwarding, keeping the connections open; for MS ms if given
    stall off                 forward again, including what was held back
    notls on|off              the server's greeting to new connections hides that it offers TLS
                              (as a server without TLS greets), so that clients go on in clear
    tlsalert on|off           a new connection that asks for TLS gets a fatal "protocol version"
                              alert in answer to its first TLS record, then the end of the link
                              (as a server that speaks none of the client's TLS versions does);
                              a connection that does not ask for TLS is forwarded as usual
    tlseof on|off             the same, but the answer is the end of the link with nothing before
                              it (as a path that drops the handshake in the middle does)
    sqlerror ERRNO TEXT       on new connections that stay in clear, a statement (a query or a
                              prepare) whose text holds TEXT (compared in lower case) is not
                              forwarded: the client gets server error ERRNO for it (as a Galera
                              node refuses get_lock)
    sqlerror off              statements go through again (on connections opened since)
    clear                     all of the above off
    stats                     ok connections=N open=N refused=N resets=N up=BYTES down=BYTES
                                 delayed=CHUNKS  (up/down: bytes forwarded; resets: the ones
                                 the proxy made; delayed: chunks held back by a delay)
    quit                      end the proxy

The proxy ends when its standard input closes, when its parent process goes away (--parent
names it, so that one which dies while we start up counts too), on "quit", or after --lifetime
seconds (default 3600), so a crashed test never leaves it behind.
"""

import argparse
import asyncio
import os
import socket
import struct
import sys
import threading
import time

HOST = "127.0.0.1"
CHUNK = 65536
# Chunks in flight per direction; enough for a bulk transfer under any delay a test uses.
QUEUE_CHUNKS = 256


class Faults:
    def __init__(self):
        self.delay = 0.0  # seconds, each direction
        self.reset_budget = None  # bytes, or None
        self.reset_direction = "both"
        self.refuse = "off"  # off | on | reset
        self.flowing = asyncio.Event()
        self.flowing.set()
        self.timers = {}
        self.hide_tls = False
        self.tls_alert = False
        self.tls_eof = False
        self.sql_error = None  # (errno, text in lower case), or None

    def stalled(self):
        return not self.flowing.is_set()


CLIENT_SSL = 0x0800
# The client's TLS request: a 32-byte packet with sequence number 1 and CLIENT_SSL set.
SSL_REQUEST_SIZE = 4 + 32
# TLS record: alert (21), version 3.1, 2 bytes long, fatal (2), protocol_version (70).
PROTOCOL_VERSION_ALERT = bytes([21, 3, 1, 0, 2, 2, 70])
# The client commands that carry a statement's text: COM_QUERY and COM_STMT_PREPARE.
STATEMENT_COMMANDS = (3, 22)


def asks_for_tls(first):
    """Whether the client's first packet is the request to switch to TLS."""
    return (len(first) >= SSL_REQUEST_SIZE and first[:4] == bytes([32, 0, 0, 1])
            and int.from_bytes(first[4:6], "little") & CLIENT_SSL != 0)


def error_packet(errno, sequence):
    """A server's error packet, SQLSTATE HY000, whose message names the statement as refused."""
    payload = b"\xff" + errno.to_bytes(2, "little") + b"#HY000" + b"refused by fault_proxy"
    return len(payload).to_bytes(3, "little") + bytes([sequence]) + payload


def without_tls(greeting):
    """The server's first packet with the TLS capability cleared (protocol 10 handshake)."""
    if len(greeting) < 5 or greeting[4] != 10:
        return greeting
    end = greeting.find(b"\0", 5)
    # thread id (4), first part of the scramble (8), filler (1), then the low capability flags
    at = end + 1 + 4 + 8 + 1
    if end < 0 or at + 2 > len(greeting):
        return greeting
    flags = int.from_bytes(greeting[at:at + 2], "little") & ~CLIENT_SSL
    return greeting[:at] + flags.to_bytes(2, "little") + greeting[at + 2:]


class Stats:
    def __init__(self):
        self.connections = 0
        self.refused = 0
        self.resets = 0
        self.up = 0
        self.down = 0
        self.delayed = 0


# asyncio keeps only weak references to tasks; these keep running ones alive.
_tasks = set()


def spawn(coroutine):
    task = asyncio.create_task(coroutine)
    _tasks.add(task)
    task.add_done_callback(_tasks.discard)
    return task


def abort(writer):
    """Closes with SO_LINGER 0, which makes the kernel send RST instead of FIN."""
    sock = writer.get_extra_info("socket")
    if sock is not None:
        try:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
    writer.transport.abort()


class Link:
    """One client connection and its connection to the server."""

    def __init__(self, proxy, client_writer, server_writer):
        self.proxy = proxy
        self.writers = {"up": server_writer, "down": client_writer}
        self.counted = 0  # bytes towards the reset budget since it was set or since we opened
        self.closed = False
        self.greeted = False
        # The client's first bytes, while a TLS alert may still be due.
        self.up_seen = b"" if proxy.faults.tls_alert or proxy.faults.tls_eof else None
        # The statements refused on this link, and what came up of a packet not yet whole.
        self.sql_error = proxy.faults.sql_error
        self.up_packets = b""

    async def refuse_statements(self, data):
        """What of @data goes on to the server: whole packets, less the refused statements, each
        answered with the error. A client that switches to TLS is left alone from then on."""
        self.up_packets += data
        errno, text = self.sql_error
        forwarded = b""
        while len(self.up_packets) >= 4:
            size = int.from_bytes(self.up_packets[:3], "little")
            if len(self.up_packets) < 4 + size:
                break
            packet, self.up_packets = self.up_packets[:4 + size], self.up_packets[4 + size:]
            if asks_for_tls(packet):
                self.sql_error = None
                return forwarded + packet + self.up_packets
            payload = packet[4:]
            if payload and payload[0] in STATEMENT_COMMANDS and text in payload.lower():
                client = self.writers["down"]
                client.write(error_packet(errno, (packet[3] + 1) % 256))
                await client.drain()
                continue
            forwarded += packet
        return forwarded

    def counts(self, direction):
        faults = self.proxy.faults
        return faults.reset_budget is not None and faults.reset_direction in (direction, "both")

    def reset(self, ordered=True):
        """Resets both sides; ordered is False when passing on a reset that came from a peer."""
        if self.closed:
            return
        self.closed = True
        if ordered:
            self.proxy.stats.resets += 1
        for writer in self.writers.values():
            abort(writer)
        self.proxy.links.discard(self)

    async def pump(self, reader, direction):
        """Reads one direction into a timestamped queue and writes it out after the delay."""
        faults, stats = self.proxy.faults, self.proxy.stats
        queue = asyncio.Queue(QUEUE_CHUNKS)
        writer = self.writers[direction]

        async def read():
            try:
                while not self.closed:
                    await faults.flowing.wait()
                    data = await reader.read(CHUNK)
                    await queue.put((time.monotonic(), data))
                    if not data:
                        return
            except (ConnectionError, OSError):
                self.reset(ordered=False)
                try:
                    queue.put_nowait((time.monotonic(), None))
                except asyncio.QueueFull:
                    pass  # the writer is not waiting for it and sees the link closed

        reading = spawn(read())
        try:
            while not self.closed:
                arrived, data = await queue.get()
                if data is None:
                    return
                wait = arrived + faults.delay - time.monotonic()
                if data and faults.delay > 0:
                    stats.delayed += 1
                if wait > 0:
                    await asyncio.sleep(wait)
                await faults.flowing.wait()
                if self.closed:
                    return
                if not data:
                    if writer.can_write_eof():
                        writer.write_eof()
                    return
                if direction == "down" and not self.greeted:
                    self.greeted = True
                    if faults.hide_tls:
                        data = without_tls(data)
                if direction == "up" and self.up_seen is not None and data:
                    self.up_seen += data
                    if len(self.up_seen) < SSL_REQUEST_SIZE:
                        continue
                    if not asks_for_tls(self.up_seen):
                        data, self.up_seen = self.up_seen, None
                    elif len(self.up_seen) == SSL_REQUEST_SIZE:
                        continue
                    else:
                        # The ClientHello is here: answer it as the server would, and end the link.
                        self.closed = True
                        self.proxy.links.discard(self)
                        client = self.writers["down"]
                        if faults.tls_alert:
                            client.write(PROTOCOL_VERSION_ALERT)
                            await client.drain()
                        client.close()
                        abort(self.writers["up"])
                        return
                if direction == "up" and self.sql_error is not None and data:
                    data = await self.refuse_statements(data)
                    if not data:
                        continue
                cut = False
                if self.counts(direction):
                    left = max(faults.reset_budget - self.counted, 0)
                    if len(data) >= left:
                        data, cut = data[:left], True
                    self.counted += len(data)
                if data:
                    writer.write(data)
                    setattr(stats, direction, getattr(stats, direction) + len(data))
                    await writer.drain()
                if cut:
                    self.reset()
                    return
        except (ConnectionError, OSError):
            self.reset(ordered=False)
        finally:
            reading.cancel()


class Proxy:
    def __init__(self, target_port):
        self.target_port = target_port
        self.faults = Faults()
        self.stats = Stats()
        self.links = set()
        self.listener = None
        self.accepting = None
        self.done = asyncio.Event()

    # --- listening -------------------------------------------------------------------------

    def open_listener(self):
        # An explicitly chosen port stays bound while the socket is shut down for "refuse on";
        # a port picked by bind(0) would be given back to the system.
        for _ in range(20):
            probe = socket.socket()
            probe.bind((HOST, 0))
            port = probe.getsockname()[1]
            probe.close()
            sock = socket.socket()
            # Listening again after "refuse on" needs it while connections we served still
            # hold the port (open or in TIME_WAIT).
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                sock.bind((HOST, port))
            except OSError:
                sock.close()
                continue
            sock.listen(64)
            sock.setblocking(False)
            self.listener = sock
            self.accepting = spawn(self.accept_loop())
            return port
        raise OSError("no free port to listen on")

    def stop_listening(self):
        if self.accepting is None:
            return
        self.accepting.cancel()
        self.accepting = None
        # Linux stops listening (and resets the queued connections) but keeps the port bound.
        self.listener.shutdown(socket.SHUT_RD)

    def start_listening(self):
        if self.accepting is not None:
            return
        self.listener.listen(64)
        self.accepting = spawn(self.accept_loop())

    async def accept_loop(self):
        loop = asyncio.get_running_loop()
        while True:
            sock, _ = await loop.sock_accept(self.listener)
            spawn(self.serve(sock))

    async def serve(self, sock):
        self.stats.connections += 1
        # asyncio sets TCP_NODELAY only on sockets it made itself. Without it, a reply forwarded in
        # two chunks waits for the client's delayed ACK of the first (up to 40 ms) before the second.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        client_reader, client_writer = await asyncio.open_connection(sock=sock)
        if self.faults.refuse == "reset":
            self.stats.refused += 1
            abort(client_writer)
            return
        try:
            server_reader, server_writer = await asyncio.open_connection(HOST, self.target_port)
        except OSError:
            abort(client_writer)
            return
        link = Link(self, client_writer, server_writer)
        self.links.add(link)
        if self.faults.reset_budget == 0:
            link.reset()
            return
        await asyncio.gather(link.pump(client_reader, "up"), link.pump(server_reader, "down"))
        if not link.closed:
            link.closed = True
            self.links.discard(link)
            client_writer.close()
            server_writer.close()

    # --- commands --------------------------------------------------------------------------

    def later(self, name, ms, action):
        timer = self.faults.timers.pop(name, None)
        if timer:
            timer.cancel()
        if ms is not None:
            self.faults.timers[name] = asyncio.get_running_loop().call_later(ms / 1000, action)

    def set_refuse(self, mode, ms=None):
        self.faults.refuse = mode
        if mode == "on":
            self.stop_listening()
        else:
            self.start_listening()
        self.later("refuse", ms, lambda: self.set_refuse("off"))

    def set_stall(self, on, ms=None):
        if on:
            self.faults.flowing.clear()
        else:
            self.faults.flowing.set()
        self.later("stall", ms, lambda: self.set_stall(False))

    def set_reset(self, budget, direction="both"):
        self.faults.reset_budget = budget
        self.faults.reset_direction = direction
        for link in list(self.links):
            link.counted = 0
            if budget == 0:
                link.reset()

    def command(self, line):
        words = line.split()
        if not words:
            return "error empty command"
        name, args = words[0].lower(), [w.lower() for w in words[1:]]

        def ms(index):
            if len(args) <= index:
                return None
            value = int(args[index])
            if value < 0:
                raise ValueError
            return value

        try:
            if name == "delay" and len(args) == 1:
                self.faults.delay = ms(0) / 1000
            elif name == "reset" and args == ["off"]:
                self.set_reset(None)
            elif name == "reset" and len(args) in (1, 2):
                direction = args[1] if len(args) == 2 else "both"
                if direction not in ("up", "down", "both"):
                    raise ValueError
                self.set_reset(ms(0), direction)
            elif name == "refuse" and args[:1] in (["on"], ["reset"]) and len(args) <= 2:
                self.set_refuse(args[0], ms(1))
            elif name == "refuse" and args == ["off"]:
                self.set_refuse("off")
            elif name == "stall" and args[:1] == ["on"] and len(args) <= 2:
                self.set_stall(True, ms(1))
            elif name == "stall" and args == ["off"]:
                self.set_stall(False)
            elif name == "notls" and args in (["on"], ["off"]):
                self.faults.hide_tls = args[0] == "on"
            elif name == "tlsalert" and args in (["on"], ["off"]):
                self.faults.tls_alert = args[0] == "on"
            elif name == "tlseof" and args in (["on"], ["off"]):
                self.faults.tls_eof = args[0] == "on"
            elif name == "sqlerror" and args == ["off"]:
                self.faults.sql_error = None
            elif name == "sqlerror" and len(args) >= 2:
                errno = int(args[0])
                if not 0 < errno < 65536:
                    raise ValueError
                self.faults.sql_error = (errno, " ".join(args[1:]).encode())
            elif name == "clear" and not args:
                self.faults.sql_error = None
                self.faults.hide_tls = False
                self.faults.tls_alert = False
                self.faults.tls_eof = False
                self.faults.delay = 0.0
                self.set_reset(None)
                self.set_refuse("off")
                self.set_stall(False)
            elif name == "stats" and not args:
                s = self.stats
                return (f"ok connections={s.connections} open={len(self.links)} refused={s.refused}"
                        f" resets={s.resets} up={s.up} down={s.down} delayed={s.delayed}")
            elif name == "quit" and not args:
                # A moment for the reply to go out first.
                asyncio.get_running_loop().call_later(0.1, self.done.set)
            else:
                return f"error unknown command: {line.strip()}"
        except ValueError:
            return f"error bad argument: {line.strip()}"
        except OSError as error:
            return f"error {line.strip()}: {error}"
        return "ok"

    async def control_client(self, reader, writer):
        try:
            while line := await reader.readline():
                writer.write((self.command(line.decode("ascii", "replace")) + "\n").encode())
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            writer.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target-port", type=int, default=int(os.environ.get("VITRANA_TEST_PORT", "0")))
    parser.add_argument("--parent", type=int, default=os.getppid())
    parser.add_argument("--lifetime", type=float, default=3600)
    args = parser.parse_args()
    if not 0 < args.target_port < 65536:
        parser.error("no target port: pass --target-port or set VITRANA_TEST_PORT")

    loop = asyncio.get_running_loop()
    proxy = Proxy(args.target_port)
    port = proxy.open_listener()
    control = await asyncio.start_server(proxy.control_client, HOST, 0)
    print(f"listen {port} control {control.sockets[0].getsockname()[1]}", flush=True)

    def read_stdin():
        # A thread, so that standard input may be a pipe, a file or a terminal alike.
        for line in sys.stdin:
            reply = asyncio.run_coroutine_threadsafe(run_command(line), loop).result()
            print(reply, flush=True)
        loop.call_soon_threadsafe(proxy.done.set)

    async def run_command(line):
        return proxy.command(line)

    async def watch_parent():
        while os.getppid() == args.parent:
            await asyncio.sleep(0.5)
        proxy.done.set()

    threading.Thread(target=read_stdin, daemon=True).start()
    spawn(watch_parent())
    try:
        await asyncio.wait_for(proxy.done.wait(), args.lifetime)
    except asyncio.TimeoutError:
        print("fault_proxy: lifetime over", file=sys.stderr, flush=True)
    # Open connections and the input thread go with the process.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    asyncio.run(main())
