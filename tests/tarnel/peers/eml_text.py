#!/usr/bin/env python3
"""The text of an EML message msgconvert wrote: its subject, then its body (of
alternatives the HTML one, as its text, styles and scripts removed)."""
import email
import email.policy
import html
import re
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
print(message.get("subject", ""))
# One body: of alternatives, the HTML one, as the message's own reader shows it.
body = message.get_body(preferencelist=("html", "plain"))
if body is not None:
    try:
        content = body.get_content()
        if body.get_content_type() == "text/html":
            content = html.unescape(re.sub(r"(?s)<(style|script|title)\b.*?</\1>|<!--.*?-->|<[^>]+>", " ", content))
        print(content)
    except (LookupError, UnicodeError):
        pass
