#!/usr/bin/env python3
"""Reads a Moodle XML bank with Python's own XML parser and prints what it holds, one line per
question, so that a test can hold the editor's writer to the format without its own reader:

    category <path>
    multichoice <name> | single=<..> shuffle=<..> | <questiontext format> <text> | <fraction>=<answer format>:<text> ... | <file name>:<bytes>:<shown> ...

It fails (exit 1, a message on stderr) on anything the format does not allow: another root than
<quiz>, a question without a type, a file not in base64 or that does not decode."""
import base64
import binascii
import sys
import xml.etree.ElementTree as ET


def text_of(element):
    found = element.find("text") if element is not None else None
    return "" if found is None or found.text is None else found.text


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def main(path):
    root = ET.parse(path).getroot()
    if root.tag != "quiz":
        fail("root <%s>, not <quiz>" % root.tag)
    for question in root:
        if question.tag != "question":
            fail("<%s> inside <quiz>" % question.tag)
        kind = question.get("type")
        if kind == "category":
            print("category " + text_of(question.find("category")))
            continue
        if kind is None:
            fail("a question without its type")
        body = question.find("questiontext")
        text = text_of(body)
        files = []
        for f in body.findall("file"):
            if f.get("encoding") != "base64" or f.get("path") != "/":
                fail("file %s not base64 under /" % f.get("name"))
            try:
                data = base64.b64decode(f.text or "", validate=True)
            except binascii.Error:
                fail("file %s does not decode" % f.get("name"))
            shown = ('src="@@PLUGINFILE@@/%s"' % f.get("name")) in text
            files.append("%s:%d:%s" % (f.get("name"), len(data), "shown" if shown else "hidden"))
        answers = ["%s=%s:%s" % (a.get("fraction"), a.get("format"), text_of(a))
                   for a in question.findall("answer")]
        print("%s %s | single=%s shuffle=%s | %s %s | %s | %s" % (
            kind, text_of(question.find("name")), question.findtext("single"),
            question.findtext("shuffleanswers"), body.get("format"), text,
            " ".join(answers), " ".join(files)))


if __name__ == "__main__":
    main(sys.argv[1])
