#!/usr/bin/env python3
"""Writes the multipart fixtures of tests/fixtures/multipart with Python's email package.

Each fixture is NAME.body (the response body, CRLF line ends) and NAME.type (the response's
Content-Type value). The page the tests load them for is http://shop.test/page/index.html.
Run again after changing a fixture: python3 tests/multipart/make_multipart_fixtures.py
"""

import base64
import email.policy
import os
import struct
import zlib
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email import encoders

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "multipart")


def png(width, height, rgb):
    """A small valid PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def image(data, subtype, location=None, cid=None):
    part = MIMEBase("image", subtype)
    part.set_payload(data)
    encoders.encode_base64(part)
    if location:
        part["Content-Location"] = location
    if cid:
        part["Content-ID"] = cid
    return part


def text(body, subtype, charset="utf-8", location=None, cid=None, encoding="quoted-printable"):
    part = MIMEText(body, subtype, charset)
    if encoding == "quoted-printable":
        del part["Content-Transfer-Encoding"]
        part.set_payload(body.encode(charset))
        encoders.encode_quopri(part)
    if location:
        part["Content-Location"] = location
    if cid:
        part["Content-ID"] = cid
    return part


def write(name, message, type_line=None):
    data = message.as_bytes(policy=email.policy.SMTP)
    head, body = data.split(b"\r\n\r\n", 1)
    if type_line is None:
        params = "".join('; %s="%s"' % (k, v) for k, v in message.get_params()[1:])
        type_line = message.get_content_type() + params
    with open(os.path.join(OUT, name + ".body"), "wb") as f:
        f.write(body)
    with open(os.path.join(OUT, name + ".type"), "w") as f:
        f.write(type_line + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    long_line = "A line long enough to need soft line breaks in quoted-printable: " + "=x" * 60
    html = ("<html><head><link rel=stylesheet href=\"cid:style@shop.test\"></head>"
            "<body><h1>Caf\u00e9 saved page</h1><img src=\"images/logo.png\"><p>%s</p></body></html>" % long_line)

    related = MIMEMultipart("related", type="text/html", boundary="----=_Part_related_0123456789")
    related.attach(text(html, "html", location="http://shop.test/saved/index.html"))
    related.attach(image(png(4, 4, (200, 30, 30)), "png", location="images/logo.png"))
    related.attach(text("h1 { color: red; }\n", "css", cid="<style@shop.test>"))
    related.attach(image(png(2, 2, (0, 0, 0)), "png", location="http://evil.test/saved/images/logo.png"))
    related.attach(image(png(2, 2, (0, 0, 255)), "png", location="https://shop.test/saved/secure.png"))
    write("related", related)

    mixed = MIMEMultipart("mixed", boundary="mixedBoundary")
    mixed.attach(text("<html><body>mixed main</body></html>", "html", encoding="8bit"))
    mixed.attach(image(png(3, 3, (0, 200, 0)), "png", location="pics/a.png"))
    mixed.attach(image(png(5, 5, (0, 0, 200)), "png", location="/pics/b.png", cid="<b@shop.test>"))
    write("mixed", mixed)

    alternative = MIMEMultipart("alternative", boundary="alt")
    alternative.attach(text("plain version\n", "plain"))
    alternative.attach(text("<html><body>html version</body></html>", "html"))
    alternative.attach(image(png(1, 1, (9, 9, 9)), "png"))
    write("alternative", alternative)

    nested = MIMEMultipart("mixed", boundary="outer-" + "o" * 64)
    inner = MIMEMultipart("alternative", boundary="inner")
    inner.attach(text("nested plain\n", "plain"))
    inner.attach(text("<html><body>nested html</body></html>", "html"))
    nested.attach(inner)
    nested.attach(image(png(2, 3, (1, 2, 3)), "png", location="nested.png"))
    write("nested", nested)

    # A multipart type whose body has no delimiter at all: delivered as it came.
    with open(os.path.join(OUT, "noboundary.body"), "wb") as f:
        f.write(b"<html><body>not really multipart</body></html>\r\n")
    with open(os.path.join(OUT, "noboundary.type"), "w") as f:
        f.write("multipart/mixed\n")


if __name__ == "__main__":
    main()
