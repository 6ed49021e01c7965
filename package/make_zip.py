"""Packs a folder into a zip archive that is the same byte for byte on every run: names
sorted, every entry stamped with one time, no owners, fixed permissions (runnable or not, so
that the Linux program keeps its run bit where an unpacker honours it).
Usage: make_zip.py FOLDER ARCHIVE SECONDS_SINCE_1970"""
import os
import sys
import time
import zipfile

folder, archive, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
# Zip times start in 1980 and carry no zone.
stamp = time.gmtime(max(seconds, 315532800))[:6]
top = os.path.basename(folder.rstrip("/"))
entries = []
for here, folders, files in os.walk(folder):
    folders.sort()
    for name in folders + files:
        path = os.path.join(here, name)
        entries.append((os.path.join(top, os.path.relpath(path, folder)), path))
entries.sort()
# Written under a name of its own and moved into place only when whole; a failure part way
# (a full disk) leaves neither a cut archive nor the part.
part = archive + ".part"
try:
    with zipfile.ZipFile(part, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as packed:
        for name, path in entries:
            is_folder = os.path.isdir(path)
            info = zipfile.ZipInfo(name + ("/" if is_folder else ""), stamp)
            info.create_system = 3  # Unix permissions, which Windows' unpackers pass over
            runnable = is_folder or os.access(path, os.X_OK)
            mode = (0o40755 if is_folder else 0o100755) if runnable else 0o100644
            info.external_attr = mode << 16 | (0x10 if is_folder else 0)
            info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
            with open(path, "rb") if not is_folder else open(os.devnull, "rb") as source:
                packed.writestr(info, source.read())
    with open(part, "rb") as written:
        os.fsync(written.fileno())
    os.replace(part, archive)
except BaseException:
    if os.path.exists(part):
        os.remove(part)
    raise
