#!/usr/bin/env python3
"""Writes a few good files of each kind for the fuzz harnesses to start from.

usage: make-seeds.py CORPUS_FOLDER   (then e.g. build-fuzz/fuzz_vcard CORPUS_FOLDER/vcard)
"""
import os
import stat
import sys
import zipfile

top = sys.argv[1]
seeds = {
    "vcard/a.vcf": b"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme;Sales\r\n"
                   b"REV:20200102T030405Z\r\nEMAIL;TYPE=work:jane@example.org\r\nTEL;TYPE=cell:+1 555\r\n"
                   b"ADR;TYPE=home:;;1 Main St;Town;;123;Land\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQ\r\n"
                   b"  ABAAD/2wBDAAgGBgcGBQ\r\nEND:VCARD\r\n",
    "vcard/b.vcf": b"BEGIN:VCARD\nVERSION:4.0\nFN:Acme Inc\nKIND:org\nPHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhE"
                   b"UgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\nNOTE:a\\nb\\,c\n"
                   b"END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n",
    "mail/a.eml": b"From: Jane <jane@example.org>\r\nSubject: =?UTF-8?B?SGVsbG8gd29ybGQ=?= =?UTF-8?Q?caf=C3=A9_ok?=\r\n"
                  b"  folded part\r\nDate: Tue, 1 Jul 2003 10:52:37 +0200\r\nMessage-ID: <1234@local.example>\r\n\r\nbody\r\n",
    "mail/b.eml": b"Subject: =?iso-8859-1?q?p=F6stal?=\nDate: 29 Feb 2024 23:59:60 -1200 (EST)\n\nx",
    "plist/a": b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>a</key><array>'
               b"<integer>-12</integer><real>1.5e3</real><true/><false/><string>x</string><dict/></array></dict></plist>",
    "location/webloc": b'\0<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>URL</key>'
                       b"<string>https://example.org/a?b=c&amp;d</string></dict></plist>\n",
    "location/url": b"\1[InternetShortcut]\r\nURL=https://example.org/\r\nIconIndex=0\r\n",
    "location/desktop": b"\2[Desktop Entry]\nType=Link\nName=Example\nName[de]=Beispiel\nURL[$e]=https://example.org/\n",
    "text/mail": b'\0MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary="b1"\n\n--b1\nContent-Type: '
                 b"multipart/mixed; boundary=b2\n\n--b2\nContent-Type: text/plain; charset=iso-8859-1\n"
                 b"Content-Transfer-Encoding: quoted-printable\n\ncaf=E9 =\nsoft\n--b2--\n--b1--\n",
    "text/rtf": b"\1{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 Hello "
                b"\\b bold\\b0 \\cf1 red\\par\\u8364?\\'e9 {\\*\\ignored x}}",
    "text/html": b"\2<html><body><p>Hi <b>bold</b> &amp; <i>it</i><br><span style=\"color:red\">x</span>"
                 b"<table><tr><td>a</td></tr></table>&#x20AC;</p></body></html>",
    "arguments/a": b"zevp://local/2000018?c=now&m=2&o=100000001,100000008&con=12.50&coi=-3.25&roi=0.00&roo=86400.00",
    "arguments/b": b"zevp://local/7?c=search&m=1&con=1.00&coi=2.00&roi=3.00&roo=4.00\n--link-browser\n42\n--cursor\n270",
    "record/empty-map": b"\xa0",
    "record/map": b"\xa3aa\x01ab\x63xyzac\xc0x\x182020-01-02T03:04:05.000Z",
}
for name, data in seeds.items():
    os.makedirs(os.path.join(top, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(top, name), "wb") as f:
        f.write(data)


def link(z, name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    z.writestr(info, target)


os.makedirs(os.path.join(top, "zip"), exist_ok=True)
with zipfile.ZipFile(os.path.join(top, "zip/store.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("zev.sqlite", b"SQLite format 3\0" + b"x" * 100)
    z.writestr("local/zevDrop/1/a.txt", b"hello world" * 10)
    link(z, "local/link", "zevDrop/1")
with zipfile.ZipFile(os.path.join(top, "zip/links.zip"), "w") as z:
    z.writestr("d/", b"")
    link(z, "d/a", "b")
    link(z, "d/b", "../d")
    link(z, "x", "d/a/a")
