"""The server's WSDL constant, written to a file, loads offline in a SOAP
client library and lists the 31 operations of the binding.

Usage: wsdl_zeep_test.py path/to/rtxv_wsdl.c
"""
import ast
import os
import re
import sys
import tempfile

import zeep
from zeep.transports import Transport


class OfflineTransport(Transport):
    """Refuses every download: the document must stand on its own."""

    def load(self, url):
        if os.path.exists(url):
            with open(url, "rb") as f:
                return f.read()
        raise AssertionError("the WSDL asked to load " + url)


def wsdl_text(source_path):
    with open(source_path, encoding="utf-8") as f:
        source = f.read()
    pieces = re.findall(r'^\s*("(?:[^"\\]|\\.)*")', source, re.M)
    return "".join(ast.literal_eval(p) for p in pieces)


def main():
    text = wsdl_text(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "rtxv.wsdl")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        client = zeep.Client(path, transport=OfflineTransport())
        ops = sorted(client.service._binding._operations.keys())
    if len(ops) != 31:
        print("expected 31 operations, found %d: %s" % (len(ops), ops))
        return 1
    for needed in ("ServerVersion", "GetObjectList2", "RepositoryList", "SetACL"):
        if needed not in ops:
            print("missing operation " + needed)
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
