#!/usr/bin/env python3
"""Prints what the Outlook message tests compare of an EML file (msgconvert's output):
the subject, the sender's display name and the body's text, each after its label on a
line of its own (the body runs to the end). The body is the first text/plain part, else
the first text/html part with its tags dropped."""
import email
import email.header
import email.policy
import html
import re
import sys


def body_text(msg):
    plain = htmltext = None
    for part in msg.walk():
        if part.get_content_maintype() != "text" or part.get_filename():
            continue
        try:
            text = part.get_content()
        except (LookupError, UnicodeError, KeyError):
            text = part.get_payload(decode=True).decode("latin-1")
        if part.get_content_subtype() == "plain" and plain is None:
            plain = text
        elif part.get_content_subtype() == "html" and htmltext is None:
            text = re.sub(r"(?is)<(script|style|head)\b.*?</\1>", " ", text)
            htmltext = html.unescape(re.sub(r"(?s)<[^>]*>", " ", text))
    return plain if plain is not None else (htmltext or "")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    msg = email.message_from_bytes(data, policy=email.policy.default)
    # The name as msgconvert wrote it, before its address: a name with a comma is not
    # quoted there, so the header is read as text rather than as an address list.
    raw = email.message_from_bytes(data, policy=email.policy.compat32)["From"]
    name = ""
    if raw is not None:
        text = str(email.header.make_header(email.header.decode_header(raw)))
        text = re.sub(r"\s*\n\s*", " ", text)
        name = text.split(" <", 1)[0] if "<" in text else text
        name = name.strip().strip('"')
    sys.stdout.write("subject: " + str(msg["Subject"] or "") + "\n")
    sys.stdout.write("sender: " + name + "\n")
    sys.stdout.write("body:\n" + body_text(msg))


main()
