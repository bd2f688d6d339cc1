#!/usr/bin/env python3
"""A small SQL Server for the live road's tests: it speaks TDS 7.2 to 7.4 well enough for
FreeTDS's ODBC driver and answers SQL batches from a SQLite database.

As SQL Server does, it encrypts what the client asks for: the login alone (the TLS handshake
wrapped in PRELOGIN packets, the first LOGIN7 packet inside TLS, the rest in clear) or the whole
session. Its certificate is given, or made at start-up with the openssl command, as SQL Server
makes a self-signed one when it is given none.

Each column goes out as the SQL Server type its table declares (uniqueidentifier, tinyint,
smallint, int, bigint, bit, datetime, float, real, nvarchar(n|max), varchar(n|max),
varbinary(n|max), ntext, text, image), encoded as SQL Server sends it: the (max) types as
partially length-prefixed values, ntext, text and image with text pointers.

It listens on a free port of 127.0.0.1 and writes "PORT <n>" on standard output once it does.
Options make it misbehave the ways a test needs: a connection closed in the middle of a table's
rows or of a long value, an error token in the middle of a table's rows or in place of a row
with a long value, rows that stop coming until the client cancels, an error or a closed connection in place of
the answer to a given query on a table, or a server that accepts connections and never answers. Another option changes a table between two statements, as
a server in use does.

It plays the SQL Server version given (2008 by default) as SQL Server documents it: its login
acknowledgement and SERVERPROPERTY('ProductVersion') give it; one before 2005 (major version 9)
speaks TDS 7.1, refuses varbinary(max) and gives at most 8,000 bytes of SUBSTRING of an image, as
SQL Server 2000 does. At every version DATALENGTH, CHECKSUM, COUNT and @@TRANCOUNT are int
(DATALENGTH of a (max) type bigint), CHECKSUM of a text, ntext or image is error 8116, a text that
is no uniqueidentifier compared with one is error 8169, COMMIT or ROLLBACK without a transaction
is error 3902 or 3903, and a piece of a text, ntext or image value is read with a text pointer
(DECLARE, SELECT @variable = TEXTPTR(...), IF, READTEXT). A transaction (begun by a TDS
transaction request, in T-SQL, or by IMPLICIT_TRANSACTIONS) at REPEATABLE READ or SERIALIZABLE,
or a READTEXT with HOLDLOCK in one, keeps the rows it read locked until it ends: another
session's UPDATE or DELETE of them waits (at most its LOCK_TIMEOUT, then error 1222), and so
does a --change-after script.
"""

import argparse
import datetime
import itertools
import os
import re
import select
import shutil
import socket
import sqlite3
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import uuid
import zlib

from tds_tsql import (GUID_TEXT, SqlError, column_name, column_types, compared_literals,
                     guid_order, outside_quotes, read_source, select_list, source_table,
                     split_else, split_statements, split_top, sqlite_identifiers, statement_table,
                     text_pointer, text_pointer_row, touches_table, write_target)

# Packet types.
SQL_BATCH, TABULAR, ATTENTION, TRANSACTION, LOGIN7, PRELOGIN = 1, 4, 6, 14, 16, 18
STATUS_EOM = 0x01
HEADER = struct.Struct(">BBHHBB")

# Tokens.
COLMETADATA, ROW, ERROR, INFO, LOGINACK, ENVCHANGE, DONE = 0x81, 0xD1, 0xAA, 0xAB, 0xAD, 0xE3, 0xFD
DONE_FINAL, DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x00, 0x01, 0x02, 0x10, 0x20

# Type codes.
GUIDTYPE, INTNTYPE, BITNTYPE, FLTNTYPE, DATETIMNTYPE = 0x24, 0x26, 0x68, 0x6D, 0x6F
BIGVARBINTYPE, BIGVARCHRTYPE, NVARCHARTYPE = 0xA5, 0xA7, 0xE7
TEXTTYPE, IMAGETYPE, NTEXTTYPE = 0x23, 0x22, 0x63

# PRELOGIN options and the encryption a side asks for.
PL_ENCRYPTION, PL_TERMINATOR = 0x01, 0xFF
ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0x00, 0x01, 0x02, 0x03
TLS_RECORD_HEADER = struct.Struct(">BHH")
# SQL_Latin1_General_CP1_CI_AS: code page 1252.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
# TDS transaction manager requests.
TM_BEGIN_XACT, TM_COMMIT_XACT, TM_ROLLBACK_XACT = 5, 7, 8
PLP_NULL = 0xFFFFFFFFFFFFFFFF
CHAR_NULL = 0xFFFF
TEXT_POINTER = bytes(range(16))
TEXT_TIMESTAMP = bytes(8)
EPOCH = datetime.datetime(1900, 1, 1)


def b_varchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def env_change(kind, new, old):
    if isinstance(new, bytes):
        body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    else:
        body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return struct.pack("<BH", ENVCHANGE, len(body)) + body


def message(token, number, state, severity, text, line=1):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar("PLIVONTDS")
            + b_varchar("") + struct.pack("<i", line))
    return struct.pack("<BH", token, len(body)) + body


def done(status, count=0, command=0xC1, wide=True):
    """A DONE token; its count is 8 bytes from TDS 7.2, 4 bytes before."""
    return struct.pack("<BHHQ" if wide else "<BHHI", DONE, status, command, count)


# What SQL Server says when it gives up on a statement in the middle of its rows.
FAILURES = {
    1205: (13, 51, "Transaction (Process ID 52) was deadlocked on lock resources with another "
                   "process and has been chosen as the deadlock victim. Rerun the transaction."),
    1222: (16, 56, "Lock request time out period exceeded."),
}


def checksum(value):
    """A stand-in for SQL Server's CHECKSUM of a binary value: an int that changes with the
    bytes."""
    if value is None:
        return None
    return struct.unpack("<i", struct.pack("<I", zlib.crc32(as_bytes(value))))[0]


def version_bytes(text):
    """The 4 bytes of a version such as "8.00.2039": major, minor, build (big-endian)."""
    major, minor, build = (int(part) for part in (text.split(".") + ["0", "0"])[:3])
    return bytes([major, minor]) + struct.pack(">H", build)


def failure(number):
    severity, state, text = FAILURES.get(number, (16, 1, "Error %d." % number))
    return message(ERROR, number, state, severity, text)


def reads_table(sql, table):
    return re.search(r'(?is)\bfrom\s+[\["]?%s\b' % re.escape(table), sql) is not None


def table_count(option, sql):
    """The count of a TABLE:N[:NUMBER] option when the query reads TABLE, and the number."""
    if not option:
        return None, None
    table, count, *number = option.split(":")
    if not reads_table(sql, table):
        return None, None
    return int(count), int(number[0]) if number else 1205


class Closed(Exception):
    """The client went away, or the server was told to drop it."""


# Encryption.

def tls_context(certificate, key):
    """A TLS server context; without a certificate, one made for this run by openssl."""
    folder = None
    try:
        if not certificate:
            folder = tempfile.mkdtemp(prefix="tds-server-")
            certificate = os.path.join(folder, "certificate.pem")
            key = os.path.join(folder, "key.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                            "/CN=localhost", "-keyout", key, "-out", certificate],
                           check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
    # TLS 1.2, the newest that SQL Server 2005 and 2008 speak: its handshake ends with the
    # server's flight, so nothing of TLS follows it when the login alone is encrypted.
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    return context


def prelogin_options(payload):
    """The options of a PRELOGIN message by token."""
    options = {}
    at = 0
    while at + 5 <= len(payload) and payload[at] != PL_TERMINATOR:
        token, offset, length = struct.unpack_from(">BHH", payload, at)
        options[token] = payload[offset:offset + length]
        at += 5
    return options


def encryption_answer(client, can_encrypt):
    """What SQL Server answers to a client's encryption flag: the login alone for ENCRYPT_OFF,
    the whole session for ENCRYPT_ON (or ENCRYPT_REQ), none for a client that has none."""
    if not can_encrypt or client == ENCRYPT_NOT_SUP:
        return ENCRYPT_NOT_SUP
    return ENCRYPT_ON if client in (ENCRYPT_ON, ENCRYPT_REQ) else ENCRYPT_OFF


class TlsLayer:
    """TLS over the session's socket: the handshake travels in PRELOGIN packets, then records go
    on the socket as they are."""

    def __init__(self, context):
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def handshake(self, session):
        while True:
            try:
                self.tls.do_handshake()
                finished = True
            except ssl.SSLWantReadError:
                finished = False
            except ssl.SSLError:
                raise Closed()
            flight = self.outgoing.read()
            if flight:
                session.send(flight, True, PRELOGIN)
            if finished:
                return
            kind, payload = session.read_message()
            if kind != PRELOGIN:
                raise Closed()
            self.incoming.write(payload)

    def recv(self, sock, count):
        """Up to count bytes of plain text, reading whole records from the socket."""
        while True:
            try:
                return self.tls.read(count)
            except ssl.SSLWantReadError:
                header = read_socket(sock, TLS_RECORD_HEADER.size)
                self.incoming.write(header + read_socket(sock,
                                                         TLS_RECORD_HEADER.unpack(header)[2]))
            except ssl.SSLError:
                raise Closed()

    def sendall(self, sock, data):
        self.tls.write(data)
        sock.sendall(self.outgoing.read())

    def pending(self):
        return self.tls.pending() > 0


def read_socket(sock, count):
    data = bytearray()
    while len(data) < count:
        piece = sock.recv(count - len(data))
        if not piece:
            raise Closed()
        data += piece
    return bytes(data)


# Column types: what the declared type says, and how a SQLite value is written.

def parse_datetime(value):
    text = str(value).strip().replace("T", " ")
    for form in ("%Y-%m-%d %H:%M:%S.%f", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"):
        try:
            return datetime.datetime.strptime(text, form)
        except ValueError:
            pass
    raise ValueError("not a datetime: %r" % (value,))


# SQL Server's datetime: days from 1900-01-01 and 1/300 s ticks, from 1753-01-01 to 9999-12-31.
TICKS_PER_DAY = 24 * 60 * 60 * 300
FIRST_DAY = (datetime.datetime(1753, 1, 1) - EPOCH).days
LAST_DAY = (datetime.datetime(9999, 12, 31) - EPOCH).days


def datetime_ticks(moment):
    """(days, ticks) of a moment, rounded to the nearest tick with halves up, as SQL Server
    rounds (.995 is .997); a day's last half tick is the next day's midnight."""
    delta = moment - EPOCH
    microseconds = delta.seconds * 1000000 + delta.microseconds
    ticks = (microseconds * 3 + 5000) // 10000
    days = delta.days + ticks // TICKS_PER_DAY
    if not FIRST_DAY <= days <= LAST_DAY:
        raise ValueError("datetime out of range: %s" % moment)
    return days, ticks % TICKS_PER_DAY


def guid_bytes(value):
    if isinstance(value, bytes) and len(value) == 16:
        return value
    return uuid.UUID(str(value).strip().strip("{}")).bytes_le


def as_bytes(value):
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode("utf-8")
    return str(value).encode("ascii")


def as_text(value):
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def decode_text(data):
    """SQLite's text as UTF-8; a text another writer stored in 8 bits as code page 1252."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252", "replace")


class Column:
    """One result column: its TYPE_INFO and its value encoder."""

    def __init__(self, name, declared, table):
        self.name = name
        self.table = table or ""
        self.setup(declared.strip().lower())

    def setup(self, declared):
        match = re.match(r"^(\w+)\s*(?:\(\s*(\w+)\s*\))?", declared)
        kind = match.group(1) if match else ""
        size = match.group(2) if match else None
        size = None if size is None else (-1 if size == "max" else int(size))
        self.long = False
        # The table a text, ntext or image value is read from, for its text pointer.
        self.table_part = None
        if kind == "uniqueidentifier":
            self.info = bytes([GUIDTYPE, 16])
            self.encode = lambda v: b"\x10" + guid_bytes(v)
            self.null = b"\x00"
        elif kind in ("tinyint", "smallint", "int", "integer", "bigint"):
            width = {"tinyint": 1, "smallint": 2, "int": 4, "integer": 4, "bigint": 8}[kind]
            form = struct.Struct("<B" + {1: "B", 2: "h", 4: "i", 8: "q"}[width])
            self.info = bytes([INTNTYPE, width])
            self.encode = lambda v: form.pack(width, int(v))
            self.null = b"\x00"
        elif kind == "bit":
            self.info = bytes([BITNTYPE, 1])
            self.encode = lambda v: bytes([1, 1 if str(v).lower() in ("1", "t", "true") else 0])
            self.null = b"\x00"
        elif kind in ("float", "real", "double"):
            width = 4 if kind == "real" else 8
            form = struct.Struct("<B" + ("f" if width == 4 else "d"))
            self.info = bytes([FLTNTYPE, width])
            self.encode = lambda v: form.pack(width, float(v))
            self.null = b"\x00"
        elif kind in ("datetime", "date", "timestamp"):
            self.info = bytes([DATETIMNTYPE, 8])
            self.encode = self.encode_datetime
            self.null = b"\x00"
        elif kind in ("ntext", "text", "image"):
            self.long = True
            code = {"ntext": NTEXTTYPE, "text": TEXTTYPE, "image": IMAGETYPE}[kind]
            self.info = (bytes([code]) + struct.pack("<i", 0x7FFFFFFE if code == NTEXTTYPE else
                                                     0x7FFFFFFF)
                         + (COLLATION if code != IMAGETYPE else b""))
            self.table_part = us_varchar(self.table)
            self.convert = {NTEXTTYPE: lambda v: as_text(v).encode("utf-16-le"),
                            TEXTTYPE: lambda v: as_text(v).encode("cp1252", "replace"),
                            IMAGETYPE: as_bytes}[code]
            self.encode = self.encode_text_pointer
            self.null = b"\x00"
        else:
            if kind in ("varbinary", "binary", "blob"):
                code, convert, unit = BIGVARBINTYPE, as_bytes, 1
            elif kind in ("varchar", "char"):
                code, unit = BIGVARCHRTYPE, 1
                convert = lambda v: as_text(v).encode("cp1252", "replace")
            else:  # nvarchar, nchar, and what SQLite declares without a SQL Server type
                code, unit = NVARCHARTYPE, 2
                convert = lambda v: as_text(v).encode("utf-16-le")
                if kind not in ("nvarchar", "nchar"):
                    size = -1
            if size is None:
                size = 1
            self.convert = convert
            collation = COLLATION if code != BIGVARBINTYPE else b""
            if size < 0 or size * unit > 8000:
                self.long = True
                self.info = bytes([code]) + struct.pack("<H", 0xFFFF) + collation
                self.encode = self.encode_plp
                self.null = struct.pack("<Q", PLP_NULL)
            else:
                limit = size * unit
                self.info = bytes([code]) + struct.pack("<H", limit) + collation
                self.encode = lambda v: self.encode_short(v, limit)
                self.null = struct.pack("<H", CHAR_NULL)

    def metadata(self, wide=True):
        """The column's COLMETADATA entry; its user type is 4 bytes from TDS 7.2, 2 before."""
        table = b""
        if self.table_part is not None:
            # From TDS 7.2 the table's name comes in parts, with their count first.
            table = (b"\x01" if wide else b"") + self.table_part
        return (struct.pack("<IH" if wide else "<HH", 0, 0x0001) + self.info + table
                + b_varchar(self.name))

    @staticmethod
    def encode_datetime(value):
        days, ticks = datetime_ticks(parse_datetime(value))
        return struct.pack("<BiI", 8, days, ticks)

    def encode_short(self, value, limit):
        data = self.convert(value)[:limit]
        return struct.pack("<H", len(data)) + data

    # The (max) types and the text pointer types honour the session's SET TEXTSIZE, as SQL
    # Server does.
    def encode_plp(self, value, text_size=None):
        data = self.convert(value)
        if text_size is not None:
            data = data[:text_size]
        out = [struct.pack("<Q", len(data))]
        for at in range(0, len(data), 8000):
            piece = data[at:at + 8000]
            out.append(struct.pack("<I", len(piece)) + piece)
        out.append(b"\x00\x00\x00\x00")
        return b"".join(out)

    def encode_text_pointer(self, value, text_size=None):
        data = self.convert(value)
        if text_size is not None:
            data = data[:text_size]
        return b"\x10" + TEXT_POINTER + TEXT_TIMESTAMP + struct.pack("<i", len(data)) + data


class Session:
    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.packet_size = 4096
        self.packet_id = 1
        self.text_size = None
        self.database = None
        self.pending = b""
        # Set while what the session reads and writes goes through TLS.
        self.tls = None
        # The statements of the batch after the one answered, and whether the batch ended
        # early.
        self.statements_left = 0
        self.batch_ended = False
        # The statements whose values of the column --error-in-value watches went past its
        # count.
        self.value_overruns = 0
        # TDS 7.1 (SQL Server 2000) once the login is acknowledged with it.
        self.tds71 = False
        # The session's transactions open (@@TRANCOUNT), its settings, and its variables.
        self.trancount = 0
        self.implicit_transactions = False
        self.isolation = "read committed"
        self.nocount = False
        self.lock_timeout = -1
        self.variables = {}

    # Packets.

    def read_message(self):
        """One whole message: (type, payload)."""
        payload = bytearray()
        while True:
            header = self.read_exact(HEADER.size)
            kind, status, length = HEADER.unpack(header)[:3]
            if length < HEADER.size:
                raise Closed()
            payload += self.read_exact(length - HEADER.size)
            if status & STATUS_EOM:
                return kind, bytes(payload)

    def read_exact(self, count):
        if not self.tls:
            return read_socket(self.sock, count)
        data = bytearray()
        while len(data) < count:
            data += self.tls.recv(self.sock, count - len(data))
        return bytes(data)

    def write(self, data):
        if self.tls:
            self.tls.sendall(self.sock, data)
        else:
            self.sock.sendall(data)

    def send(self, data, final, kind=TABULAR):
        """Sends data as packets; without final, keeps back what does not fill a packet."""
        data = self.pending + data
        if final and self.statements_left:
            final, data = self.end_statement(data)
        room = self.packet_size - HEADER.size
        out = []
        at = 0
        while len(data) - at > room or (final and at < len(data)) or (final and not data):
            piece = data[at:at + room]
            at += len(piece)
            last = final and at >= len(data)
            out.append(HEADER.pack(kind, STATUS_EOM if last else 0, len(piece) + HEADER.size,
                                   52, self.packet_id, 0) + piece)
            self.packet_id = (self.packet_id + 1) % 256
            if last:
                break
        self.pending = b"" if final else data[at:]
        if out:
            self.write(b"".join(out))

    def done(self, status, count=0, command=0xC1):
        return done(status, count, command, not self.tds71)

    def end_statement(self, data):
        """Marks the DONE that ends a statement's answer with DONE_MORE when more statements of
        the batch follow; an error or an attention ends the batch instead. Gives whether the
        batch ends here, and the data."""
        size = len(self.done(0))
        status = struct.unpack_from("<H", data, len(data) - size + 1)[0] if len(data) >= size else 0
        if len(data) < size or data[-size] != DONE or status & (DONE_ERROR | DONE_ATTN):
            self.batch_ended = True
            return True, data
        return False, (data[:-size + 1] + struct.pack("<H", status | DONE_MORE)
                       + data[-size + 3:])

    def attention_waiting(self):
        """True when the client has sent an attention; any other message is an error here."""
        readable, _, _ = select.select([self.sock], [], [], 0)
        if not readable and not (self.tls and self.tls.pending()):
            return False
        kind, _ = self.read_message()
        if kind == ATTENTION:
            self.server.log("attention")
        return kind == ATTENTION

    # The conversation.

    def run(self):
        try:
            if self.server.options.silent:
                while self.sock.recv(4096):
                    pass
                return
            kind, payload = self.read_message()
            if kind != PRELOGIN:
                return
            asked = prelogin_options(payload).get(PL_ENCRYPTION) or bytes([ENCRYPT_NOT_SUP])
            encryption = encryption_answer(asked[0], self.server.tls_context is not None)
            self.send(self.prelogin_answer(encryption), True)
            kind, payload = self.read_login(encryption)
            if kind != LOGIN7 or not self.login(payload, encryption):
                return
            if self.server.options.silent_after_login:
                while self.sock.recv(4096):
                    pass
                return
            while True:
                kind, payload = self.read_message()
                if kind == SQL_BATCH:
                    self.batch(payload)
                elif kind == ATTENTION:
                    self.server.log("attention")
                    self.send(self.done(DONE_ATTN, 0, 0), True)
                elif kind == TRANSACTION:
                    self.transaction_request(payload)
                else:
                    self.send(message(ERROR, 2812, 62, 16, "Only SQL batches are served here.")
                              + self.done(DONE_ERROR, 0, 0), True)
        except (Closed, ConnectionError, OSError):
            pass
        finally:
            # A connection that goes ends its transaction, as SQL Server rolls it back.
            self.end_transaction()
            try:
                self.sock.close()
            except OSError:
                pass

    def transaction_request(self, payload):
        """A TDS 7.2 transaction manager request: begin, or commit or roll back, then begin a
        new transaction where its flag asks."""
        headers = struct.unpack_from("<I", payload, 0)[0]
        request = struct.unpack_from("<H", payload, headers)[0]
        if request == TM_BEGIN_XACT:
            self.begin_transaction()
        elif request in (TM_COMMIT_XACT, TM_ROLLBACK_XACT):
            at = headers + 2
            at += 1 + payload[at] * 2 if at < len(payload) else 0
            self.end_transaction()
            if at < len(payload) and payload[at]:
                self.begin_transaction()
        self.send(self.done(DONE_FINAL, 0, 0), True)

    def begin_transaction(self):
        self.trancount += 1
        if self.trancount == 1:
            self.server.log("transaction begun")

    def end_transaction(self):
        """Ends every transaction of the session, as a ROLLBACK does: the rows it kept locked
        are free."""
        if self.trancount:
            self.trancount = 0
            self.server.log("transaction ended")
        self.server.release_locks(self)

    def read_login(self, encryption):
        """The LOGIN7 message: in clear, or after the TLS handshake inside TLS; when the login
        alone is encrypted, only its first packet is, and the session goes on in clear."""
        if encryption == ENCRYPT_NOT_SUP:
            return self.read_message()
        tls = TlsLayer(self.server.tls_context)
        tls.handshake(self)
        self.tls = tls
        if encryption == ENCRYPT_ON:
            return self.read_message()
        kind, status, length = HEADER.unpack(self.read_exact(HEADER.size))[:3]
        if length < HEADER.size:
            raise Closed()
        payload = self.read_exact(length - HEADER.size)
        self.tls = None
        if not status & STATUS_EOM:
            payload += self.read_message()[1]
        return kind, payload

    def prelogin_answer(self, encryption):
        options = [(0x00, self.server.version + b"\x00\x00"), (PL_ENCRYPTION, bytes([encryption])),
                   (0x02, b"\x00"), (0x03, b""), (0x04, b"\x00")]
        offset = 5 * len(options) + 1
        head, body = b"", b""
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(body), len(value))
            body += value
        return head + b"\xff" + body

    def login(self, payload, encryption):
        version, packet_size = struct.unpack_from("<II", payload, 4)

        def field(at):
            offset, count = struct.unpack_from("<HH", payload, at)
            return payload[offset:offset + 2 * count]

        user = field(40).decode("utf-16-le")
        password = bytes((((b ^ 0xA5) << 4) & 0xF0) | ((b ^ 0xA5) >> 4) for b in field(44))
        password = password.decode("utf-16-le")
        database = field(68).decode("utf-16-le") or "master"
        odbc = payload[25] & 0x02
        self.server.log("login: %s to %s, TDS %08x, %s client, %s" % (
            user, database, version, "ODBC" if odbc else "other",
            {ENCRYPT_NOT_SUP: "in clear", ENCRYPT_OFF: "login encrypted",
             ENCRYPT_ON: "all encrypted"}[encryption]))
        options = self.server.options
        if user != options.user or password != options.password:
            self.send(message(ERROR, 18456, 1, 14, "Login failed for user '%s'." % user)
                      + self.done(DONE_ERROR, 0, 0), True)
            return False
        if database.lower() != options.database_name.lower():
            self.send(message(ERROR, 4060, 1, 11, 'Cannot open database "%s" requested by the '
                              'login. The login failed.' % database)
                      + message(ERROR, 18456, 1, 14, "Login failed for user '%s'." % user)
                      + self.done(DONE_ERROR, 0, 0), True)
            return False
        if packet_size >= 512:
            self.packet_size = min(packet_size, 32767)
        self.database = database
        # SQL Server gives an ODBC client no limit on long values, any other client 4 KB.
        self.text_size = None if odbc else 4096
        # SQL Server answers with its own TDS version where the client's is newer: SQL Server
        # 2000 speaks TDS 7.1.
        if self.server.version[0] < 9:
            tds_version = 0x71000001
            self.tds71 = True
        else:
            tds_version = version if version in (0x72090002, 0x730A0003, 0x730B0003,
                                                 0x74000004) else 0x74000004
        self.server.log("login acknowledged with TDS %08x" % tds_version)
        ack = (b"\x01" + struct.pack(">I", tds_version) + b_varchar("Microsoft SQL Server")
               + self.server.version)
        self.send(env_change(1, database, "master")
                  + message(INFO, 5701, 2, 0, "Changed database context to '%s'." % database)
                  + env_change(7, COLLATION, b"")
                  + env_change(2, "us_english", "")
                  + message(INFO, 5703, 1, 0, "Changed language setting to us_english.")
                  + struct.pack("<BH", LOGINACK, len(ack)) + ack
                  + env_change(4, str(self.packet_size), str(packet_size))
                  + self.done(DONE_FINAL, 0, 0), True)
        return True

    def batch(self, payload):
        """Answers each statement of the batch with its own DONE, as SQL Server does."""
        # TDS 7.1 has no headers before the text.
        headers = 0 if self.tds71 else struct.unpack_from("<I", payload, 0)[0]
        sql = payload[headers:].decode("utf-16-le").strip().rstrip(";").strip()
        self.server.log("batch: " + sql)
        statements = split_statements(sql) or [""]
        self.batch_ended = False
        for at, statement in enumerate(statements):
            self.statements_left = len(statements) - 1 - at
            self.statement(statement)
            if self.batch_ended:
                break
        self.statements_left = 0

    def statement(self, sql):
        """Answers one statement. The session's settings and transaction commands that open it
        (FreeTDS sends "IF @@TRANCOUNT > 0 ROLLBACK BEGIN TRANSACTION" as one text) are each
        answered with a DONE of their own, as SQL Server answers each statement."""
        answered = 0
        while True:
            command = self.session_command(sql)
            if command is None:
                break
            sql, error = command
            if error:
                self.send(self.done(DONE_MORE) * answered + error + self.done(DONE_ERROR), True)
                return
            answered += 1
        if not sql:
            self.send(self.done(DONE_MORE) * (answered - 1) + self.done(DONE_FINAL), True)
            return
        self.pending += self.done(DONE_MORE) * answered
        if re.match(r"(?is)^use\s", sql):
            self.send(self.done(DONE_FINAL, 0, 0), True)
            return
        try:
            self.execute(sql)
        except SqlError as error:
            self.send(message(ERROR, error.number, 1, error.severity, error.text)
                      + self.done(DONE_ERROR, 0, 0), True)
        except sqlite3.Error as error:
            text = str(error)
            missing = re.match(r"no such table: (\S+)", text)
            if missing:
                number, text = 208, "Invalid object name '%s'." % missing.group(1)
            else:
                number = 102
            self.send(message(ERROR, number, 1, 16, text) + self.done(DONE_ERROR, 0, 0), True)

    def session_command(self, sql):
        """The statement after a setting, a transaction command or a DECLARE at its start, and
        the error that command gives; none when it opens with none of these."""
        match = re.match(r"(?is)^set\s+textsize\s+(-?\d+)\b\s*", sql)
        if match:
            size = int(match.group(1))
            self.text_size = None if size >= 0x7FFFFFFF else (size if size > 0 else 4096)
            return sql[match.end():], None
        match = re.match(r"(?is)^set\s+(nocount|implicit_transactions)\s+(on|off)\b\s*", sql)
        if match:
            setattr(self, match.group(1).lower(), match.group(2).lower() == "on")
            return sql[match.end():], None
        match = re.match(r"(?is)^set\s+lock_timeout\s+(-?\d+)\b\s*", sql)
        if match:
            self.lock_timeout = int(match.group(1))
            return sql[match.end():], None
        match = re.match(r"(?is)^set\s+transaction\s+isolation\s+level\s+(read\s+uncommitted|"
                         r"read\s+committed|repeatable\s+read|serializable|snapshot)\b\s*", sql)
        if match:
            self.isolation = " ".join(match.group(1).lower().split())
            return sql[match.end():], None
        match = re.match(r"(?is)^set\s+\w+\s+(on|off)\b\s*", sql)
        if match:
            return sql[match.end():], None
        match = re.match(r"(?is)^begin\s+tran(saction)?\b\s*", sql)
        if match:
            self.begin_transaction()
            return sql[match.end():], None
        match = re.match(r"(?is)^(if\s+@@trancount\s*>\s*0\s+)?(commit|rollback)"
                         r"(\s+tran(saction)?)?\b\s*", sql)
        if match:
            rest = sql[match.end():]
            if not self.trancount:
                if match.group(1):
                    return rest, None
                if match.group(2).lower() == "commit":
                    return rest, message(ERROR, 3902, 1, 16, "The COMMIT TRANSACTION request has "
                                         "no corresponding BEGIN TRANSACTION.")
                return rest, message(ERROR, 3903, 1, 16, "The ROLLBACK TRANSACTION request has no "
                                     "corresponding BEGIN TRANSACTION.")
            if match.group(2).lower() == "commit" and self.trancount > 1:
                self.trancount -= 1
            else:
                self.end_transaction()
            return rest, None
        match = re.match(r"(?is)^declare\s+(@\w+\s+\w+(?:\s*\(\s*\w+\s*\))?"
                         r"(?:\s*,\s*@\w+\s+\w+(?:\s*\(\s*\w+\s*\))?)*)\s*", sql)
        if match:
            for name in re.findall(r"@(\w+)", match.group(1)):
                self.variables[name.lower()] = None
            return sql[match.end():], None
        return None

    def execute(self, sql):
        """Runs a statement that is no setting: a query, a write, an assignment to variables, an
        IF on variables, or a READTEXT."""
        match = re.match(r"(?is)^select\s+@@(spid|trancount)(?:\s+as\s+(\[[^\]]*\]|\w+))?$", sql)
        if match:
            column = Column((match.group(2) or "").strip("[]"), "int", "")
            value = 52 if match.group(1).lower() == "spid" else self.trancount
            self.send(b"\x81\x01\x00" + column.metadata(not self.tds71) + bytes([ROW])
                      + column.encode(value) + self.done(DONE_COUNT, 1), True)
            return
        match = re.match(r"(?is)^if\s+(.*?)\s+((?:readtext|select|update|delete|insert)\b.*)$",
                         sql)
        if match:
            then, otherwise = split_else(match.group(2))
            if self.condition(match.group(1)):
                self.execute(then)
            elif otherwise:
                self.execute(otherwise)
            else:
                self.send(self.done(DONE_FINAL, 0, 0), True)
            return
        sql = self.with_variables(sql)
        if self.server.version[0] < 9 and re.search(r"(?i)\bvarbinary\s*\(\s*max\s*\)", sql):
            raise SqlError(170, "Line 1: Incorrect syntax near 'max'.", 15)
        failure_at = self.server.failure_at(sql)
        if failure_at == "drop":
            self.drop(b"")
        if failure_at is not None:
            self.send(failure(failure_at) + self.done(DONE_ERROR, 0, 0), True)
            return
        if self.implicit_transactions and not self.trancount and touches_table(sql):
            self.begin_transaction()
        match = re.match(r"(?is)^readtext\s+(\S+)\.(\S+)\s+(\S+)\s+(\S+)\s+(\S+)(\s+holdlock)?$",
                         sql)
        if match:
            self.read_text(*match.groups())
            return
        assigned = re.match(r"(?is)^select\s+(@\w+\s*=.*)$", sql)
        if assigned:
            self.assign(assigned.group(1), sql)
        else:
            self.query(sqlite_identifiers(sql), sql)
        self.server.after_query(sql)

    def with_variables(self, sql):
        """The statement with each variable read (not assigned) replaced by its value."""
        def literal(match):
            value = self.variables.get(match.group(1).lower())
            if value is None:
                return "NULL"
            if isinstance(value, bytes):
                return "0x" + value.hex()
            if isinstance(value, (int, float)):
                return str(value)
            return "'" + str(value).replace("'", "''") + "'"
        head = re.match(r"(?is)^select\s+(?=@\w+\s*=)", sql)
        if head:
            return sql
        return outside_quotes(sql, lambda text: re.sub(r"(?<!@)@(\w+)", literal, text))

    def condition(self, text):
        db = self.server.connect()
        try:
            text = self.with_variables(text).replace("@@TRANCOUNT", str(self.trancount))
            return bool(db.execute("SELECT CASE WHEN " + sqlite_identifiers(text)
                                   + " THEN 1 ELSE 0 END").fetchone()[0])
        finally:
            db.close()

    def holds_read_locks(self, holdlock=False):
        return self.trancount > 0 and (holdlock or self.isolation in ("repeatable read",
                                                                      "serializable"))

    def assign(self, items, sql):
        """SELECT @a = expression, ... FROM ...: the variables take the last row's values."""
        names, expressions = [], []
        rest = ""
        for item in select_list(items):
            match = re.match(r"(?is)^@(\w+)\s*=\s*(.*)$", item[0])
            if not match:
                raise SqlError(141, "A SELECT statement that assigns a value to a variable must "
                               "not be combined with data-retrieval operations.")
            names.append(match.group(1).lower())
            expressions.append(match.group(2))
            rest = item[1]
        query = sqlite_identifiers(self.with_variables("SELECT " + ", ".join(expressions) + rest))
        db = self.server.connect()
        try:
            self.check_types(db, query)
            rows = db.execute(query).fetchall()
            if rows:
                for name, value in zip(names, rows[-1]):
                    self.variables[name] = value
            if self.holds_read_locks():
                self.lock_read_rows(db, query)
        finally:
            db.close()
        self.send(self.done(DONE_FINAL if self.nocount else DONE_COUNT, len(rows)), True)

    def read_text(self, table, column, pointer, offset, size, holdlock):
        """READTEXT table.column pointer offset size: the piece of the value the text pointer
        names, at most @@TEXTSIZE bytes; offset and size count characters in ntext."""
        table, column = table.strip("[]\""), column.strip("[]\"")
        values = []
        for text in (pointer, offset, size):
            name = re.fullmatch(r"@(\w+)", text)
            if name:
                values.append(self.variables.get(name.group(1).lower()))
            elif re.fullmatch(r"(?i)0x[0-9a-f]*", text):
                values.append(bytes.fromhex(text[2:]))
            elif re.fullmatch(r"-?\d+", text):
                values.append(int(text))
            else:
                values.append(None)
        pointer, offset, size = values
        if offset is None or size is None:
            raise SqlError(7135, "The offset or size of READTEXT is no number.")
        if pointer is None:
            raise SqlError(7133, "NULL textptr (text, ntext, or image pointer) passed to "
                           "READTEXT function.")
        rowid = text_pointer_row(pointer)
        db = self.server.connect()
        try:
            declared = column_types(db, table).get(column.lower(), "")
            row = None if rowid is None else db.execute(
                'SELECT "%s" FROM "%s" WHERE rowid = ?' % (column.replace('"', '""'),
                                                           table.replace('"', '""')),
                (rowid,)).fetchone()
            if row is None or row[0] is None:
                raise SqlError(7123, "Invalid text, ntext, or image pointer value %s."
                               % pointer.hex())
            if self.holds_read_locks(bool(holdlock)):
                self.server.lock_rows(self, table, [rowid])
        finally:
            db.close()
        result = Column(column, declared, table)
        data = result.convert(row[0])
        unit = 2 if declared.lower().startswith("ntext") else 1
        if offset < 0 or size < 0 or (offset + size) * unit > len(data):
            raise SqlError(7124, "The offset and length specified in the READTEXT statement is "
                           "greater than the actual data length of %d." % (len(data) // unit))
        piece = data[offset * unit:(offset + (size or 4096 // unit)) * unit]
        result.convert = lambda value: value
        self.send_rows("READTEXT " + table, [result], [(piece,)])

    def lock_read_rows(self, db, sql):
        """Keeps the rows the query read locked until the session's transaction ends, as
        REPEATABLE READ keeps its shared locks."""
        source = read_source(sql)
        if source:
            table, rows_sql = source
            self.server.lock_rows(self, table, [r[0] for r in db.execute(rows_sql)])

    def wait_for_rows(self, db, sql):
        """Waits while another session's transaction keeps a row this write touches, at most
        the session's LOCK_TIMEOUT; the client's attention ends the wait."""
        touched = write_target(sql)
        if not touched:
            return True
        table, rows_sql = touched
        rows = [r[0] for r in db.execute(rows_sql)]
        deadline = None if self.lock_timeout < 0 else time.monotonic() + self.lock_timeout / 1000
        while self.server.rows_locked(table, rows, self):
            if deadline is not None and time.monotonic() >= deadline:
                raise SqlError(1222, "Lock request time out period exceeded.")
            if self.attention_waiting():
                self.send(self.done(DONE_ATTN, 0, 0), True)
                return False
            self.server.wait_for_locks(0.05)
        return True

    def check_types(self, db, sql):
        """SQL Server's type errors: CHECKSUM of a text, ntext or image value, and a text that
        is no uniqueidentifier compared with one."""
        table = statement_table(sql)
        types = column_types(db, table) if table else {}
        for argument in re.findall(r'(?i)\bCHECKSUM\s*\(\s*((?:\w+\.)?(?:"[^"]*"|\w+))\s*\)', sql):
            kind = types.get(column_name(argument), "")
            if kind.startswith(("image", "text", "ntext")):
                raise SqlError(8116, "Argument data type %s is invalid for argument 1 of checksum "
                               "function." % kind.split("(")[0])
        for name, literal in compared_literals(sql):
            if (types.get(name, "").startswith("uniqueidentifier")
                    and not GUID_TEXT.fullmatch(literal)):
                raise SqlError(8169, "Syntax error converting from a character string to "
                               "uniqueidentifier." if self.server.version[0] < 9 else
                               "Conversion failed when converting from a character string to "
                               "uniqueidentifier.")

    def query(self, sql, original):
        db = self.server.connect()
        try:
            self.check_types(db, sql)
            if not self.wait_for_rows(db, sql):
                return
            # The declared types first: a view made while the query's rows are read would
            # abort it.
            declared = self.declared_types(db, sql)
            cursor = db.execute(sql)
            if cursor.description is None:
                db.commit()
                self.send(self.done(DONE_FINAL if self.nocount else DONE_COUNT,
                                    max(cursor.rowcount, 0), 0xC3), True)
                return
            first = cursor.fetchone()
            columns = self.describe(db, sql, cursor, declared, first)
            if self.holds_read_locks():
                self.lock_read_rows(db, sql)
            rows = cursor if first is None else itertools.chain([first], cursor)
            self.send_rows(original, columns, rows)
        finally:
            db.close()

    @staticmethod
    def declared_types(db, sql):
        """The type each result column's table declares (empty for an expression), found
        through a view of the query; none for a statement that is no query."""
        try:
            db.execute("CREATE TEMP VIEW tds_result_types AS " + sql)
        except sqlite3.Error:
            return []
        try:
            return [row[2] or "" for row in
                    db.execute("PRAGMA temp.table_info(tds_result_types)")]
        finally:
            db.execute("DROP VIEW temp.tds_result_types")

    def describe(self, db, sql, cursor, declared, first):
        """The result's columns with the types their tables declare, and an expression's the
        type SQL Server gives it (DATALENGTH, CHECKSUM, COUNT, CAST, SUBSTRING); another
        expression that gives bytes in the first row is varbinary(max)."""
        names = [d[0] for d in cursor.description]
        declared = (declared + [""] * len(names))[:len(names)]
        table = statement_table(sql)
        types = column_types(db, table) if table else {}
        items = [item for item, _ in select_list(sql[len("select"):])] \
            if re.match(r"(?is)^select\s", sql) else []
        if len(items) == len(names):
            declared = [d or self.expression_type(item, types)
                        for d, item in zip(declared, items)]
        if first is not None:
            declared = [d or ("varbinary(max)" if isinstance(v, bytes) else "")
                        for d, v in zip(declared, first)]
        return [Column(n, d, source_table(sql)) for n, d in zip(names, declared)]

    def expression_type(self, item, types):
        """The type SQL Server gives an expression of the select list, as far as the tests
        need: empty where it is not known here."""
        item = re.sub(r'(?is)\s+as\s+(?:"(?:[^"]|"")*"|\w+)$', "", item.strip())
        cast = re.fullmatch(r"(?is)cast\s*\((.*)\s+as\s+(\w+(?:\s*\(\s*\w+\s*\))?)\s*\)", item)
        if cast:
            kind = cast.group(2).lower().replace(" ", "")
            return "varbinary(max)" if kind == "blob" else kind
        if re.fullmatch(r"(?i)@@\w+", item):
            return "int"
        call = re.fullmatch(r"(?is)(\w+)\s*\((.*)\)", item)
        if not call:
            return types.get(column_name(item), "") if column_name(item) else ""
        name, argument = call.group(1).lower(), call.group(2)
        if name in ("checksum", "count"):
            return "int"
        if name == "datalength":
            return "bigint" if self.expression_type(argument, types).endswith("(max)") else "int"
        if name == "substring":
            first = split_top(argument, ",")[0]
            kind = self.expression_type(first, types)
            if kind.startswith("image"):
                # SQL Server 2000 gives varbinary, at most 8,000 bytes, for an image.
                return "varbinary(8000)" if self.server.version[0] < 9 else "varbinary(max)"
            return kind
        return ""

    def send_rows(self, sql, columns, cursor):
        options = self.server.options
        drop_rows = None
        if options.drop_after_rows:
            table, count = options.drop_after_rows.split(":")
            if re.search(r'(?is)\bfrom\s+[\["]?%s\b' % re.escape(table), sql):
                drop_rows = int(count)
        error_rows, error_number = table_count(options.error_after_rows, sql)
        stall_rows, _ = table_count(options.stall_after_rows, sql)
        error_value = None
        if options.error_in_value:
            name, count, *nth = options.error_in_value.split(":")
            names = [c.name.lower() for c in columns]
            if name.lower() in names:
                error_value = (names.index(name.lower()), int(count), int(nth[0]) if nth else 1)
        value_bytes = 0
        drop_value = None
        if options.drop_in_value:
            name, count = options.drop_in_value.split(":")
            if any(c.name.lower() == name.lower() for c in columns):
                drop_value = (name.lower(), int(count))

        out = bytearray(struct.pack("<BH", COLMETADATA, len(columns)))
        for column in columns:
            out += column.metadata(not self.tds71)
        text_size = self.text_size
        encoders = [(c.null, (lambda v, c=c: c.encode(v, text_size)) if c.long else c.encode)
                    for c in columns]
        watched = -1
        if drop_value:
            watched = [c.name.lower() for c in columns].index(drop_value[0])
        rows = 0
        for row in cursor:
            if drop_rows is not None and rows >= drop_rows:
                self.drop(out)
            if error_rows is not None and rows >= error_rows:
                self.send(bytes(out) + failure(error_number) + self.done(DONE_ERROR, rows), True)
                return
            if stall_rows is not None and rows >= stall_rows:
                self.stall(out)
                return
            if error_value and row[error_value[0]] is not None:
                value_bytes += len(as_bytes(row[error_value[0]]))
                if value_bytes > error_value[1]:
                    self.value_overruns += 1
                    if self.value_overruns == error_value[2]:
                        self.send(bytes(out) + failure(1222) + self.done(DONE_ERROR, rows), True)
                        return
                    error_value = None
            start = len(out)
            try:
                values = [null if value is None else encode(value)
                          for (null, encode), value in zip(encoders, row)]
            except (ValueError, TypeError, OverflowError, struct.error) as error:
                # A stored value its declared type cannot hold: the rows end with an error.
                self.send(bytes(out) + message(ERROR, 8114, 5, 16, "Error converting a value: %s"
                                               % error) + self.done(DONE_ERROR, rows), True)
                return
            out.append(ROW)
            out += b"".join(values)
            if watched >= 0 and row[watched] is not None and len(values[watched]) > drop_value[1]:
                before = sum(len(v) for v in values[:watched])
                self.drop(out[:start + 1 + before + drop_value[1]])
            rows += 1
            if len(out) >= 16 * self.packet_size:
                self.send(bytes(out), False)
                out = bytearray()
                if self.attention_waiting():
                    self.send(self.done(DONE_ATTN, 0, 0), True)
                    return
        out += self.done(DONE_COUNT, rows)
        self.send(bytes(out), True)

    def stall(self, data):
        """Sends the rows so far, then nothing more until the client cancels."""
        self.flush(data)
        while True:
            kind, _ = self.read_message()
            if kind == ATTENTION:
                self.server.log("attention")
                self.send(self.done(DONE_ATTN, 0, 0), True)
                return

    def flush(self, data):
        """Sends data whole, in packets that do not end the message."""
        self.send(bytes(data), False)
        if self.pending:
            self.write(HEADER.pack(TABULAR, 0, len(self.pending) + HEADER.size, 52,
                                          self.packet_id, 0) + self.pending)
            self.packet_id = (self.packet_id + 1) % 256
            self.pending = b""

    def drop(self, data):
        """Sends what the client gets before the connection goes, then closes it."""
        self.flush(data)
        self.sock.shutdown(socket.SHUT_RDWR)
        raise Closed()


class Server:
    def __init__(self, options):
        self.options = options
        self.log_lock = threading.Lock()
        # The --change-after options: [table, count, script, queries on the table answered].
        self.changes = [change.split(":", 2) + [0] for change in options.change_after or []]
        self.change_lock = threading.Lock()
        # The queries on the table of each --error-at-query and --drop-at-query option so far.
        self.queries = {}
        self.tls_context = (None if options.no_encryption
                            else tls_context(options.certificate, options.key))
        self.version = version_bytes(options.product_version)
        # The rows the sessions' transactions keep locked, by (table, rowid), and the
        # --change-after scripts that wait for them.
        self.locks = {}
        self.locks_released = threading.Condition(self.change_lock)
        self.waiting_changes = []

    def connect(self):
        db = sqlite3.connect(self.options.database, check_same_thread=False)
        db.text_factory = decode_text
        db.create_collation("uniqueidentifier", guid_order)
        db.create_function("DATALENGTH", 1,
                           lambda v: None if v is None else len(as_bytes(v)), deterministic=True)
        db.create_function("CHECKSUM", 1, checksum, deterministic=True)
        db.create_function("tds_textptr", 2, text_pointer, deterministic=True)
        db.create_function("SERVERPROPERTY", 1,
                           lambda name: self.options.product_version
                           if str(name).lower() == "productversion" else None)
        return db

    def failure_at(self, sql):
        """What the --error-at-query and --drop-at-query options make of this query: the
        error's number, "drop", or none. Queries are counted on their table from the start."""
        with self.change_lock:
            for option, kind in ((self.options.error_at_query, "error"),
                                 (self.options.drop_at_query, "drop")):
                if not option:
                    continue
                table, count, *number = option.split(":")
                if not reads_table(sql, table):
                    continue
                key = (kind, table.lower())
                self.queries[key] = self.queries.get(key, 0) + 1
                if self.queries[key] == int(count):
                    return "drop" if kind == "drop" else int(number[0]) if number else 1205
        return None

    def after_query(self, sql):
        """Runs the script of each --change-after option whose count of queries on its table
        this one completes."""
        with self.change_lock:
            for change in self.changes:
                table, count, script, answered = change
                if not reads_table(sql, table):
                    continue
                change[3] = answered + 1
                if change[3] == int(count):
                    self.change(script)

    def change(self, script):
        """Runs a --change-after script, or keeps it waiting while a row it writes is locked by
        a transaction, as a writer on SQL Server waits. Called with the change lock held."""
        db = self.connect()
        try:
            for statement in split_statements(script):
                target = write_target(statement)
                if target and self.rows_locked_now(target[0],
                                                   [r[0] for r in db.execute(target[1])]):
                    self.log("change waits for the transaction: " + script)
                    self.waiting_changes.append(script)
                    return
        finally:
            db.close()
        self.run_change(script)

    def run_change(self, script):
        self.log("change: " + script)
        db = self.connect()
        try:
            db.executescript(script)
            db.commit()
        finally:
            db.close()

    def lock_rows(self, session, table, rows):
        with self.change_lock:
            for row in rows:
                self.locks.setdefault((table.lower(), row), set()).add(session)

    def rows_locked_now(self, table, rows, session=None):
        """True when another session keeps one of the rows locked; with the change lock held."""
        return any(self.locks.get((table.lower(), row), set()) - {session} for row in rows)

    def rows_locked(self, table, rows, session):
        with self.change_lock:
            return self.rows_locked_now(table, rows, session)

    def wait_for_locks(self, seconds):
        with self.change_lock:
            self.locks_released.wait(seconds)

    def release_locks(self, session):
        """Frees the rows the session's transaction kept; the writers waiting for them go on."""
        with self.change_lock:
            for key in [key for key, holders in self.locks.items() if session in holders]:
                self.locks[key].discard(session)
                if not self.locks[key]:
                    del self.locks[key]
            self.locks_released.notify_all()
            waiting, self.waiting_changes = self.waiting_changes, []
            for script in waiting:
                self.change(script)

    def log(self, text):
        if self.options.log:
            with self.log_lock, open(self.options.log, "a", encoding="utf-8") as log:
                log.write(text + "\n")

    def serve(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.options.port))
        listener.listen(16)
        sys.stdout.write("PORT %d\n" % listener.getsockname()[1])
        sys.stdout.flush()
        while True:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Session(self, sock).run, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--database", required=True, help="the SQLite database served")
    parser.add_argument("--database-name", default="WSS_Content",
                        help="the database name a login must ask for")
    parser.add_argument("--user", default="sa")
    parser.add_argument("--password", default="Pa55word!")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", help="a file that gets every batch received")
    parser.add_argument("--certificate", help="the server's certificate (PEM); without it, one "
                        "made at start-up")
    parser.add_argument("--key", help="the certificate's private key (PEM)")
    parser.add_argument("--no-encryption", action="store_true",
                        help="answer as a server without a certificate: nothing is encrypted")
    parser.add_argument("--silent", action="store_true",
                        help="accept connections and never answer")
    parser.add_argument("--silent-after-login", action="store_true",
                        help="answer the login, then never answer again")
    parser.add_argument("--drop-after-rows", metavar="TABLE:N",
                        help="close the connection after N rows of a query on TABLE")
    parser.add_argument("--error-after-rows", metavar="TABLE:N[:NUMBER]",
                        help="end a query on TABLE with error NUMBER (1205 unless given) after N "
                             "rows; the connection goes on")
    parser.add_argument("--error-in-value", metavar="COLUMN:N[:K]",
                        help="end a query with error 1222 in place of the row whose COLUMN value "
                             "takes the bytes of that column the query sent past N; only the "
                             "Kth such query of the connection (the first unless given)")
    parser.add_argument("--stall-after-rows", metavar="TABLE:N",
                        help="send nothing after N rows of a query on TABLE until the client "
                             "cancels")
    parser.add_argument("--change-after", metavar="TABLE:N:SQL", action="append",
                        help="run the SQL script on the database once the Nth query on TABLE is "
                             "answered, before the next statement (may be given again)")
    parser.add_argument("--error-at-query", metavar="TABLE:K[:NUMBER]",
                        help="answer the Kth query on TABLE with error NUMBER (1205 unless "
                             "given) in place of its rows; the connection goes on")
    parser.add_argument("--drop-at-query", metavar="TABLE:K",
                        help="close the connection in place of the answer to the Kth query on "
                             "TABLE")
    parser.add_argument("--product-version", default="10.0.1600", metavar="MAJOR.MINOR.BUILD",
                        help="the SQL Server version played: 8.00.2039 is SQL Server 2000 SP4")
    parser.add_argument("--drop-in-value", metavar="COLUMN:N",
                        help="close the connection after N bytes of the first longer value of "
                             "COLUMN")
    Server(parser.parse_args()).serve()


if __name__ == "__main__":
    main()
