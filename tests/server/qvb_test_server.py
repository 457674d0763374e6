#!/usr/bin/env python3
"""Loopback HTTP(S) server for the network tests.

Listens on 127.0.0.1 only, on the port given (0: a free one), and prints "PORT <n>" on its
first output line once it accepts connections. Every request is appended to the request log
before it is answered, so tests can read back exactly what arrived: one line per request, four
fields separated by single spaces: the method, then the target, the header block ("Name: value\r\n"
lines in arrival order) and the body, each in hex.

Answers come from ROUTES, a table of path -> handler. A handler gets the request (method, path,
query, headers, body) and the handler object, and writes the answer. To add a behaviour, write a
function and add one line to ROUTES.

Usage: qvb_test_server.py [--port N] [--log FILE] [--cert PEM --key PEM [--client-ca PEM]]
"""

import argparse
import gzip
import os
import ssl
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, parse_qsl, urlsplit


def pattern(size):
    """Deterministic, compressible body text of the given size."""
    line = b"The quick brown fox jumps over the lazy dog 0123456789.\n"
    return (line * (size // len(line) + 1))[:size]


class Request:
    def __init__(self, method, target, headers, body):
        self.method = method
        self.target = target
        parts = urlsplit(target)
        self.path = parts.path
        self.query = {k: v[-1] for k, v in parse_qs(parts.query).items()}
        self.headers = headers
        self.body = body

    def arg(self, name, default):
        value = self.query.get(name)
        return type(default)(value) if value is not None else default


def answer(handler, status, body=b"", headers=(), content_type="text/plain"):
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    for name, value in headers:
        handler.send_header(name, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    if handler.command != "HEAD":
        handler.wfile.write(body)


def route_text(req, handler):
    """A plain body of ?size bytes (default 100)."""
    answer(handler, req.arg("status", 200), pattern(req.arg("size", 100)))


def route_echo(req, handler):
    """The request as it arrived: request line, header lines, blank line, body."""
    lines = [f"{req.method} {req.target}"] + [f"{k}: {v}" for k, v in req.headers]
    answer(handler, 200, ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + req.body)


def route_gzip(req, handler):
    answer(handler, 200, gzip.compress(pattern(req.arg("size", 1000))), [("Content-Encoding", "gzip")])


def route_zlib(req, handler):
    """Content-Encoding deflate as servers send it: a zlib-wrapped stream."""
    answer(handler, 200, zlib.compress(pattern(req.arg("size", 1000))), [("Content-Encoding", "deflate")])


def route_rawdeflate(req, handler):
    """Content-Encoding deflate as a raw deflate stream."""
    c = zlib.compressobj(wbits=-15)
    answer(handler, 200, c.compress(pattern(req.arg("size", 1000))) + c.flush(), [("Content-Encoding", "deflate")])


def send_chunks(handler, body, count, gap_ms, cut=False):
    """Writes body as count chunks gap_ms apart and the closing chunk; cut stops after the first."""
    step = (len(body) + max(1, count) - 1) // max(1, count) or 1
    for i in range(0, len(body), step):
        piece = body[i:i + step]
        handler.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        handler.wfile.flush()
        time.sleep(gap_ms / 1000.0)
        if cut:
            handler.close_connection = True
            return
    handler.wfile.write(b"0\r\n\r\n")
    handler.wfile.flush()


def route_chunked(req, handler):
    """A chunked body of ?size bytes in ?chunks pieces, ?gap ms apart; ?cut stops before the end."""
    body = pattern(req.arg("size", 1000))
    if req.arg("gzip", 0):
        body = gzip.compress(body)
    handler.send_response(200)
    handler.send_header("Content-Type", "text/plain")
    if req.arg("gzip", 0):
        handler.send_header("Content-Encoding", "gzip")
    handler.send_header("Transfer-Encoding", "chunked")
    handler.end_headers()
    send_chunks(handler, body, req.arg("chunks", 4), req.arg("gap", 0), bool(req.arg("cut", 0)))


def log_event(handler, method, target):
    """A line of the request log written by a route: method, target and no headers or body."""
    if handler.log_path:
        with handler.log_lock, open(handler.log_path, "a") as log:
            log.write(" ".join([method, target.encode("latin-1").hex(), "", ""]) + "\n")


def route_download(req, handler):
    """A ?type (application/zip) attachment of ?size bytes, chunked in ?chunks pieces ?gap ms
    apart, named ?name (file.zip); ?refresh adds that header. The log gets "SENT" when the whole body went out,
    "DROPPED" when the client left."""
    body = pattern(req.arg("size", 100000))
    try:
        handler.send_response(200)
        handler.send_header("Content-Type", req.arg("type", "application/zip"))
        handler.send_header("Content-Disposition", 'attachment; filename="%s"' % req.query.get("name", "file.zip"))
        if req.arg("refresh", ""):
            handler.send_header("Refresh", req.arg("refresh", ""))
        handler.send_header("Transfer-Encoding", "chunked")
        handler.end_headers()
        send_chunks(handler, body, req.arg("chunks", 10), req.arg("gap", 0))
    except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
        handler.close_connection = True
        log_event(handler, "DROPPED", req.target)
        return
    log_event(handler, "SENT", req.target)


def route_truncated(req, handler):
    """Announces ?size bytes and sends ?sent of them, then closes."""
    size = req.arg("size", 1000)
    handler.send_response(200)
    handler.send_header("Content-Type", "text/plain")
    handler.send_header("Content-Length", str(size))
    handler.end_headers()
    handler.wfile.write(pattern(req.arg("sent", size // 3)))
    handler.wfile.flush()
    handler.close_connection = True


def route_slow(req, handler):
    """Answers after ?delay milliseconds."""
    time.sleep(req.arg("delay", 500) / 1000.0)
    route_text(req, handler)


def route_status(req, handler):
    """An answer with status ?code, the body ?body of type ?type (text/plain) and the header
    ?header=Name:value when given."""
    extra = []
    if "header" in req.query:
        name, _, value = req.query["header"].partition(":")
        extra.append((name, value.strip()))
    answer(handler, req.arg("code", 200), req.query.get("body", "").encode(), extra, req.query.get("type", "text/plain"))


ROUTES = {
    "/text": route_text,
    "/echo": route_echo,
    "/gzip": route_gzip,
    "/zlib": route_zlib,
    "/rawdeflate": route_rawdeflate,
    "/chunked": route_chunked,
    "/truncated": route_truncated,
    "/download": route_download,
    "/slow": route_slow,
    "/status": route_status,
}


def route_redirect(req, handler):
    """A redirect with status ?code (default 302) to the Location ?to, with an optional body."""
    body = req.query.get("body", "").encode()
    extra = [("Location", req.query.get("to", "/text"))]
    if "cookie" in req.query:
        extra.append(("Set-Cookie", req.query["cookie"]))
    answer(handler, req.arg("code", 302), body, extra, "text/html")


def route_chain(req, handler):
    """?n more redirects (status ?code) before a 200 answer naming the hop count."""
    n = req.arg("n", 1)
    if n <= 0:
        answer(handler, 200, b"chain end")
        return
    answer(handler, req.arg("code", 302), b"", [("Location", "/chain?n=%d&code=%d" % (n - 1, req.arg("code", 302)))])


def route_xyz(req, handler):
    """/x/y/z answers 301 with the relative Location ?to (default ../b)."""
    answer(handler, 301, b"", [("Location", req.query.get("to", "../b"))])


def route_xb(req, handler):
    answer(handler, 200, b"x-b")


def route_cookie(req, handler):
    """Status ?code with Set-Cookie ?name=?value."""
    cookie = "%s=%s; Path=/" % (req.query.get("name", "session"), req.query.get("value", "1"))
    answer(handler, req.arg("code", 200), b"cookie", [("Set-Cookie", cookie)])


def route_rawheaders(req, handler):
    """Status ?code with every ?line=Name:value sent exactly as given, and ?body."""
    lines = [v for k, v in parse_qsl(urlsplit(req.target).query) if k == "line"]
    body = req.query.get("body", "body").encode()
    code = req.arg("code", 200)
    handler.wfile.write(b"HTTP/1.1 %d %s\r\n" % (code, handler.responses.get(code, ("Status",))[0].encode()))
    for line in lines:
        handler.wfile.write(line.encode("latin-1") + b"\r\n")
    if not any(l.lower().startswith("content-length") or l.lower().startswith("transfer-encoding") for l in lines):
        handler.wfile.write(b"Content-Length: %d\r\n" % len(body))
    handler.wfile.write(b"\r\n")
    handler.wfile.write(body)


def route_basic(req, handler):
    """401 with a Basic challenge unless the Authorization of ?user and ?pass came."""
    import base64
    expected = "Basic " + base64.b64encode(("%s:%s" % (req.query.get("user", "user"), req.query.get("pass", "pass"))).encode()).decode()
    if dict((k.lower(), v) for k, v in req.headers).get("authorization") == expected:
        answer(handler, 200, b"welcome")
        return
    answer(handler, 401, b"<html>login needed</html>", [("WWW-Authenticate", 'Basic realm="qvb"')], "text/html")


def route_digest(req, handler):
    """401 with a Digest challenge (MD5, qop=auth) unless a valid answer for ?user/?pass came."""
    import hashlib
    import re
    user, password, realm, nonce = req.query.get("user", "user"), req.query.get("pass", "pass"), "qvb", "4e6f6e6365"
    auth = dict((k.lower(), v) for k, v in req.headers).get("authorization", "")
    if auth.startswith("Digest "):
        fields = {}
        for name, quoted, bare in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', auth):
            fields[name.lower()] = quoted or bare
        md5 = lambda t: hashlib.md5(t.encode()).hexdigest()
        ha1 = md5("%s:%s:%s" % (user, realm, password))
        ha2 = md5("%s:%s" % (req.method, fields.get("uri", "")))
        if fields.get("qop"):
            expected = md5(":".join([ha1, fields.get("nonce", ""), fields.get("nc", ""), fields.get("cnonce", ""), fields["qop"], ha2]))
        else:
            expected = md5("%s:%s:%s" % (ha1, fields.get("nonce", ""), ha2))
        if fields.get("username") == user and fields.get("response") == expected:
            answer(handler, 200, b"welcome")
            return
    challenge = 'Digest realm="%s", nonce="%s", qop="auth", algorithm=MD5, opaque="0pa"' % (realm, nonce)
    answer(handler, 401, b"<html>login needed</html>", [("WWW-Authenticate", challenge)], "text/html")


def route_etag(req, handler):
    """ETag ?tag (and Last-Modified); 304 when If-None-Match or If-Modified-Since matches."""
    tag = '"%s"' % req.query.get("tag", "v1")
    modified = "Mon, 01 Jan 2024 00:00:00 GMT"
    headers = dict((k.lower(), v) for k, v in req.headers)
    validators = [("ETag", tag), ("Last-Modified", modified), ("Cache-Control", "max-age=%d" % req.arg("maxage", 0))]
    if headers.get("if-none-match") == tag or headers.get("if-modified-since") == modified:
        handler.send_response(304)
        for name, value in validators:
            handler.send_header(name, value)
        handler.end_headers()
        return
    answer(handler, 200, pattern(req.arg("size", 100)), validators)


def route_multipart(req, handler):
    """A multipart/mixed body of two parts (an HTML main part and a text part)."""
    boundary = "qvbBoundary"
    body = ("--%s\r\nContent-Type: text/html\r\n\r\n<html><body>main</body></html>\r\n"
            "--%s\r\nContent-Type: text/plain\r\nContent-Location: http://127.0.0.1/part2.txt\r\n\r\npart two\r\n"
            "--%s--\r\n") % (boundary, boundary, boundary)
    answer(handler, 200, body.encode(), [], "multipart/mixed; boundary=" + boundary)


ROUTES.update({
    "/redirect": route_redirect,
    "/chain": route_chain,
    "/x/y/z": route_xyz,
    "/x/b": route_xb,
    "/cookie": route_cookie,
    "/rawheaders": route_rawheaders,
    "/basic": route_basic,
    "/digest": route_digest,
    "/etag": route_etag,
    "/multipart": route_multipart,
})


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures")


def route_mpfixture(req, handler):
    """The multipart fixture ?name of tests/fixtures/multipart, with its own Content-Type."""
    name = os.path.basename(req.query.get("name", ""))
    folder = os.path.join(FIXTURES, "multipart")
    try:
        with open(os.path.join(folder, name + ".body"), "rb") as f:
            body = f.read()
        with open(os.path.join(folder, name + ".type")) as f:
            content_type = f.read().strip()
    except OSError:
        answer(handler, 404, b"no such fixture")
        return
    # ?pad adds that many bytes of epilogue after the body; ?maxage a freshness lifetime.
    body += b"x" * req.arg("pad", 0)
    extra = [("Cache-Control", "max-age=%d" % req.arg("maxage", 0))] if "maxage" in req.query else []
    if "gap" not in req.query:
        answer(handler, 200, body, extra, content_type)
        return
    # Chunked in four pieces ?gap ms apart.
    handler.send_response(200)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Transfer-Encoding", "chunked")
    handler.end_headers()
    step = (len(body) + 3) // 4
    for i in range(0, len(body), step):
        piece = body[i:i + step]
        handler.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        handler.wfile.flush()
        time.sleep(req.arg("gap", 0) / 1000.0)
    handler.wfile.write(b"0\r\n\r\n")


def wsp_uintvar(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def route_wspmultipart(req, handler):
    """A WSP-encoded application/vnd.wap.multipart.mixed body: a compiled deck and two images
    addressed by Content-Location (and the second by Content-ID)."""
    deck = bytes([0x03, 0x04, 0x6A, 0x00, 0x7F, 0xE7, 0x55, 0x03]) + b"multipart deck" + bytes([0x00, 0x01, 0x01])
    parts = [
        (bytes([0x94]), deck),
        (bytes([0x9D, 0x8E]) + b"pics/a.gif\x00", b"GIF89a-first-image"),
        (bytes([0xA0, 0x8E]) + b"pics/b.png\x00" + bytes([0xC0, 0x22]) + b"<b@wap>\x00", b"\x89PNG-second-image"),
    ]
    body = wsp_uintvar(len(parts))
    for headers, data in parts:
        body += wsp_uintvar(len(headers)) + wsp_uintvar(len(data)) + headers + data
    extra = [("Cache-Control", "max-age=%d" % req.arg("maxage", 0))] if "maxage" in req.query else []
    answer(handler, 200, body, extra, "application/vnd.wap.multipart.mixed")


def route_deck(req, handler):
    """A WML deck as text."""
    deck = (b'<?xml version="1.0"?>\n<!DOCTYPE wml PUBLIC "-//WAPFORUM//DTD WML 1.1//EN" '
            b'"http://www.wapforum.org/DTD/wml_1.1.xml">\n'
            b'<wml><card id="main" title="Loopback"><p>Hello from the loopback deck</p></card></wml>\n')
    answer(handler, 200, deck, [], "text/vnd.wap.wml")


def route_script(req, handler):
    """A WMLScript unit as source text."""
    script = b'extern function twice(x) {\n  return x * 2;\n}\n'
    answer(handler, 200, script, [], "text/vnd.wap.wmlscript")


ROUTES.update({
    "/script.wmls": route_script,
    "/mpfixture": route_mpfixture,
    "/wspmultipart": route_wspmultipart,
    "/deck.wml": route_deck,
})


def route_validators(req, handler):
    """ETag ?tag and Last-Modified ?lm (either may be "" for none), Cache-Control ?cc when given,
    a body of ?size bytes naming ?tag; 304 (with the same fields) when a validator matches."""
    tag = req.query.get("tag", "v1")
    modified = req.query.get("lm", "Mon, 01 Jan 2024 00:00:00 GMT")
    fields = []
    if tag:
        fields.append(("ETag", '"%s"' % tag))
    if modified:
        fields.append(("Last-Modified", modified))
    if "cc" in req.query:
        fields.append(("Cache-Control", req.query["cc"]))
    headers = dict((k.lower(), v) for k, v in req.headers)
    if (tag and headers.get("if-none-match") == '"%s"' % tag) or (modified and headers.get("if-modified-since") == modified):
        handler.send_response(304)
        for name, value in fields:
            handler.send_header(name, value)
        handler.end_headers()
        return
    body = ("version %s\n" % tag).encode() + pattern(req.arg("size", 100))
    answer(handler, req.arg("code", 200), body, fields)


DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host", "demo")
DEMO_TYPES = {".html": "text/html", ".css": "text/css", ".png": "image/png", ".jpg": "image/jpeg", ".gif": "image/gif"}


def route_demo(req, handler):
    """/demo/<file>: a file of the host's bundled demo site."""
    name = os.path.basename(req.path[len("/demo/"):]) or "index.html"
    path = os.path.join(DEMO, name)
    if not os.path.isfile(path):
        answer(handler, 404, b"not found")
        return
    with open(path, "rb") as f:
        answer(handler, 200, f.read(), content_type=DEMO_TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))


def route_static(req, handler):
    """/static/<name>/<max-age>/<size>[/<code>[/<cookie>]] without a query, so that the cache may
    keep it: ETag "<name>", Cache-Control max-age (none for "-"), a body of <size> bytes starting
    with the name, status <code> (200), Set-Cookie <cookie> when not "-"; 304 for a matching
    If-None-Match. A name starting with "x-lm" sends a Last-Modified of 2025-12-31 23:58:20 GMT
    (matched by If-Modified-Since) instead of the ETag; one starting with "x-portal" is marked
    as an operator portal page; one starting with "x-nostore" adds "no-store" to Cache-Control,
    one starting with "x-pragma" sends "Pragma: no-cache"."""
    parts = req.path.split("/")[2:] + ["-"] * 5
    name, maxage, size, code, cookie = parts[0], parts[1], parts[2], parts[3], parts[4]
    fields = [("ETag", '"%s"' % name)]
    modified = "Wed, 31 Dec 2025 23:58:20 GMT"
    if name.startswith("x-lm"):
        fields = [("Last-Modified", modified)]
    if name.startswith("x-portal"):
        fields.append(("X-Quintari-Content", "portal"))
    if maxage != "-":
        fields.append(("Cache-Control", "max-age=" + maxage + (", no-store" if name.startswith("x-nostore") else "")))
    if name.startswith("x-pragma"):
        fields.append(("Pragma", "no-cache"))
    if cookie != "-":
        fields.append(("Set-Cookie", cookie))
    headers = dict((k.lower(), v) for k, v in req.headers)
    if headers.get("if-none-match") == '"%s"' % name or (name.startswith("x-lm") and headers.get("if-modified-since") == modified):
        handler.send_response(304)
        for k, v in fields:
            handler.send_header(k, v)
        handler.end_headers()
        return
    body = (name + ":").encode() + pattern(int(size) if size != "-" else 100)
    answer(handler, int(code) if code != "-" else 200, body, fields)


DIGEST_COUNTS = {}
DIGEST_GENERATIONS = {}
DIGEST_LOCK = threading.Lock()


def digest_fields(value):
    import re
    fields = {}
    for name, quoted, bare in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', value):
        fields[name.lower()] = quoted if quoted else bare
    return fields


def route_digest2(req, handler):
    """Digest with ?qop ("auth", "auth-int", "auth,auth-int" or "none"), ?alg (MD5 or
    MD5-sess), ?realm, ?nonce, ?domain and ?user/?pass. Nonce counts must rise for each nonce;
    a repeated or lower count is refused as stale. With ?expire=N a nonce serves N uses and is
    then replaced; an answer to the old one gets "stale=true" with the new one."""
    import hashlib
    md5 = lambda t: hashlib.md5(t if isinstance(t, bytes) else t.encode()).hexdigest()
    user, password = req.query.get("user", "user"), req.query.get("pass", "pass")
    realm, base = req.query.get("realm", "qvb-digest"), req.query.get("nonce", "6e6f6e636532")
    with DIGEST_LOCK:
        generation = DIGEST_GENERATIONS.get(base, 0)
    nonce = base if not generation else "%s-%d" % (base, generation)
    qop, alg = req.query.get("qop", "auth"), req.query.get("alg", "MD5")
    if qop == "none":
        qop = ""
    auth = dict((k.lower(), v) for k, v in req.headers).get("authorization", "")
    stale = False
    if auth.lower().startswith("digest "):
        f = digest_fields(auth[7:])
        a1 = hashlib.md5(("%s:%s:%s" % (user, realm, password)).encode())
        ha1 = a1.hexdigest()
        if f.get("algorithm", "MD5").lower() == "md5-sess":
            ha1 = md5(a1.digest() + (":%s:%s" % (f.get("nonce", ""), f.get("cnonce", ""))).encode())
        if f.get("qop") == "auth-int":
            ha2 = md5("%s:%s:%s" % (req.method, f.get("uri", ""), md5(req.body)))
        else:
            ha2 = md5("%s:%s" % (req.method, f.get("uri", "")))
        if f.get("qop"):
            expected = md5(":".join([ha1, f.get("nonce", ""), f.get("nc", ""), f.get("cnonce", ""), f["qop"], ha2]))
        else:
            expected = md5("%s:%s:%s" % (ha1, f.get("nonce", ""), ha2))
        good = f.get("username") == user and f.get("response") == expected and f.get("nonce") == nonce
        if f.get("response") == expected and f.get("nonce", "").startswith(base) and f.get("nonce") != nonce:
            stale = True
        if good and f.get("qop"):
            count = int(f.get("nc", "0"), 16)
            with DIGEST_LOCK:
                if count <= DIGEST_COUNTS.get(nonce, 0):
                    good, stale = False, True
                else:
                    DIGEST_COUNTS[nonce] = count
        if good:
            if req.arg("expire", 0) and int(f.get("nc", "0") or "0", 16) >= req.arg("expire", 0):
                with DIGEST_LOCK:
                    DIGEST_GENERATIONS[base] = generation + 1
            answer(handler, 200, b"digest welcome " + f.get("nc", "").encode())
            return
    challenge = 'Digest realm="%s", nonce="%s", algorithm=%s, opaque="0paque"' % (realm, nonce, alg)
    if qop:
        challenge += ', qop="%s"' % qop
    if "domain" in req.query:
        challenge += ', domain="%s"' % req.query["domain"]
    if stale:
        challenge += ", stale=true"
    extra = [("WWW-Authenticate", challenge)]
    if req.arg("basic_too", 0):
        extra.insert(0, ("WWW-Authenticate", 'Basic realm="%s"' % realm))
    answer(handler, 401, b"<html>digest login needed</html>", extra, "text/html")


def route_basicdir(req, handler):
    """Basic for every path below /basicdir/ (realm ?realm, ?user/?pass)."""
    import base64
    expected = "Basic " + base64.b64encode(("%s:%s" % (req.query.get("user", "user"), req.query.get("pass", "pass"))).encode()).decode()
    if dict((k.lower(), v) for k, v in req.headers).get("authorization") == expected:
        answer(handler, 200, b"welcome " + req.path.encode())
        return
    answer(handler, 401, b"<html>login needed</html>", [("WWW-Authenticate", 'basic realm="%s"' % req.query.get("realm", "dir"))], "text/html")


def proxy_request(req, handler):
    """A request in absolute form for /viaproxy/<path>: the server is an HTTP proxy that wants
    Basic credentials proxyuser:proxypass and forwards it to /<path> without its
    Proxy-Authorization."""
    import base64
    import http.client
    expected = "Basic " + base64.b64encode(b"proxyuser:proxypass").decode()
    headers = [(k, v) for k, v in req.headers]
    if dict((k.lower(), v) for k, v in headers).get("proxy-authorization") != expected:
        answer(handler, 407, b"<html>proxy login needed</html>", [("Proxy-Authenticate", 'Basic realm="qvb-proxy"')], "text/html")
        return
    target = urlsplit(req.target)
    hop = {"proxy-authorization", "proxy-connection", "connection", "keep-alive", "host", "content-length", "transfer-encoding"}
    forward = [(k, v) for k, v in headers if k.lower() not in hop]
    connection = http.client.HTTPConnection(target.hostname, target.port or 80, timeout=10)
    path = target.path[len("/viaproxy"):]
    connection.putrequest(req.method, path + ("?" + target.query if target.query else ""), skip_accept_encoding=True)
    connection.putheader("Host", target.netloc)
    for k, v in forward:
        connection.putheader(k, v)
    connection.putheader("Content-Length", str(len(req.body)))
    connection.endheaders(req.body)
    response = connection.getresponse()
    body = response.read()
    handler.send_response(response.status)
    for k, v in response.getheaders():
        if k.lower() not in ("content-length", "transfer-encoding", "connection", "date", "server"):
            handler.send_header(k, v)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)
    connection.close()


def route_authredirect(req, handler):
    """Basic user:pass (realm ?realm), then a 302 to ?to."""
    import base64
    expected = "Basic " + base64.b64encode(b"user:pass").decode()
    if dict((k.lower(), v) for k, v in req.headers).get("authorization") == expected:
        answer(handler, 302, b"", [("Location", req.query.get("to", "/text"))])
        return
    answer(handler, 401, b"login needed", [("WWW-Authenticate", 'Basic realm="%s"' % req.query.get("realm", "dir"))])


ROUTES.update({
    "/validators": route_validators,
    "/digest2": route_digest2,
    "/authredirect": route_authredirect,
})


FIXTURES_ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))


def route_fixture(req, handler):
    """The file ?name below tests/fixtures, sent as Content-Type ?type; ?cut keeps its first
    bytes only, ?pad appends an XML comment of that many bytes. Names that leave the fixture
    folder answer 404."""
    path = os.path.realpath(os.path.join(FIXTURES_ROOT, req.query.get("name", "")))
    if not path.startswith(FIXTURES_ROOT + os.sep) or not os.path.isfile(path):
        answer(handler, 404, b"not found")
        return
    with open(path, "rb") as f:
        body = f.read()
    if req.arg("cut", -1) >= 0:
        body = body[:req.arg("cut", -1)]
    if req.arg("pad", 0) > 0:
        body += b"<!--" + b"p" * req.arg("pad", 0) + b"-->\n"
    answer(handler, 200, body, [], req.query.get("type", "application/octet-stream"))


SITE_TYPES = {".html": "text/html", ".css": "text/css", ".js": "application/javascript", ".png": "image/png"}


def route_site(req, handler):
    """/site/NAME: the file NAME of tests/fixtures/bridge/site with the type of its extension;
    ?cut keeps its first bytes only, then the connection is closed early."""
    root = os.path.join(FIXTURES_ROOT, "bridge", "site")
    path = os.path.realpath(os.path.join(root, req.path[len("/site/"):]))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        answer(handler, 404, b"<html><body>missing</body></html>", [], "text/html")
        return
    with open(path, "rb") as f:
        body = f.read()
    content_type = SITE_TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
    if req.arg("cut", -1) < 0:
        answer(handler, 200, body, [], content_type)
        return
    handler.send_response(200)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body[:req.arg("cut", -1)])
    handler.wfile.flush()
    handler.close_connection = True


ROUTES.update({
    "/fixture": route_fixture,
})


def route_wml_answer(req, handler):
    """A WML deck greeting the form field ?field (default "name") of a url-encoded POST body."""
    fields = dict(parse_qsl(req.body.decode("utf-8", "replace")))
    value = fields.get(req.query.get("field", "name"), "")
    value = value.replace("&", "&amp;").replace("<", "&lt;").replace("$", "$$")
    deck = '<?xml version="1.0"?><wml><card id="answer" title="Answer"><p>Hello %s</p></card></wml>' % value
    answer(handler, 200, deck.encode("utf-8"), [], "text/vnd.wap.wml")


ROUTES.update({
    "/wml/answer": route_wml_answer,
})


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Header and body go out in separate writes; without this each answer waits for a delayed ACK.
    disable_nagle_algorithm = True
    log_lock = threading.Lock()
    log_path = None

    def log_message(self, format, *args):
        pass

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        body = self.read_body()
        req = Request(self.command, self.path, list(self.headers.items()), body)
        if self.log_path:
            block = "".join(f"{k}: {v}\r\n" for k, v in req.headers).encode("latin-1")
            entry = " ".join([req.method, req.target.encode("latin-1").hex(), block.hex(), body.hex()])
            with self.log_lock, open(self.log_path, "a") as log:
                log.write(entry + "\n")
        if req.target.startswith("http://") and req.path.startswith("/viaproxy/"):
            proxy_request(req, self)
            return
        route = ROUTES.get(req.path)
        if route is None and req.path.startswith("/basicdir/"):
            route = route_basicdir
        if route is None and req.path.startswith("/static/"):
            route = route_static
        if route is None and req.path.startswith("/site/"):
            route = route_site
        if route is None and req.path.startswith("/demo/"):
            route = route_demo
        if route is None:
            answer(self, 404, b"not found")
            return
        route(req, self)

    do_GET = do_POST = do_HEAD = do_PUT = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--client-ca", help="ask clients for a certificate signed by this CA and refuse those without")
    args = parser.parse_args()
    Handler.log_path = args.log
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        if args.client_ca:
            context.verify_mode = ssl.CERT_REQUIRED
            context.load_verify_locations(args.client_ca)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
