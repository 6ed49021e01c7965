"""What the Windows packaging tests read of the programs and libraries of a folder.
  pe_files.py same-but-signatures UNSIGNED SIGNED  whether SIGNED is UNSIGNED with only
      Authenticode signatures added: the same files, the others byte for byte, each program
      and library the same once its signature (its table entry, the table, the header checksum
      it changes) is taken out again
  pe_files.py long-paths PROGRAM.exe  whether the program's manifest names the private
      runtime and declares long paths
Exits 1 saying what differs."""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def files(folder):
    return sorted(os.path.relpath(os.path.join(here, name), folder)
                  for here, _, names in os.walk(folder) for name in names)


def without_signature(data):
    """The PE file as it was before it was signed: the certificate table (data directory 4)
    cut off and its entry and the header checksum zeroed."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    entry = directories + 4 * 8
    table, size = struct.unpack_from("<II", data, entry)
    stripped = bytearray(data[:table] if size else data)
    struct.pack_into("<II", stripped, entry, 0, 0)
    struct.pack_into("<I", stripped, optional + 64, 0)
    return bytes(stripped), size


def same_but_signatures(unsigned, signed):
    if files(unsigned) != files(signed):
        fail("the signed folder holds other files")
    for name in files(unsigned):
        a = open(os.path.join(unsigned, name), "rb").read()
        b = open(os.path.join(signed, name), "rb").read()
        if not name.lower().endswith((".exe", ".dll")):
            if a != b:
                fail(name + " differs")
            continue
        plain, _ = without_signature(a)
        stripped, signature = without_signature(b)
        # The signature's table is padded to 8 bytes; the file to it with it.
        if not signature or stripped.rstrip(b"\0") != plain.rstrip(b"\0"):
            fail(name + " differs by more than its signature")


def long_paths(program):
    found = re.search(rb'<assembly xmlns="urn:schemas-microsoft-com:asm.v1".*?</assembly>',
                      open(program, "rb").read(), re.DOTALL)
    if not found:
        fail(program + " has no manifest")
    manifest = ElementTree.fromstring(found.group(0))
    v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
    aware = manifest.find(v3 + "application/" + v3 + "windowsSettings/"
                          "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware")
    if aware is None or aware.text.strip() != "true":
        fail(program + " does not declare long paths")
    runtime = manifest.find(v1 + "dependency/" + v1 + "dependentAssembly/" + v1 +
                            "assemblyIdentity")
    if runtime is None or runtime.get("name") != "pixaro-runtime-windows":
        fail(program + " does not name its private runtime")


if sys.argv[1] == "same-but-signatures":
    same_but_signatures(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "long-paths":
    long_paths(sys.argv[2])
else:
    fail("unknown question " + sys.argv[1])
