#!/usr/bin/env python3
"""Finishes the browser page in WEB_OUT after each build: the web app manifest, its icons (drawn by
tools/art/make_web_icons.py) and the service worker, whose list holds every file of the build and whose
version is a digest of them all, so that any change to any file makes a new version.

    tools/web-finish.py WEB_OUT APP_FOLDER
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    out, app = sys.argv[1:3]
    icons = os.path.join(HERE, "art", "make_web_icons.py")
    if any(not os.path.exists(os.path.join(out, "icon-%d.png" % n)) or
           os.path.getmtime(os.path.join(out, "icon-%d.png" % n)) < os.path.getmtime(icons) for n in (192, 512)):
        subprocess.run([sys.executable, icons, out], check=True)
    shutil.copyfile(os.path.join(app, "manifest.webmanifest"), os.path.join(out, "manifest.webmanifest"))

    files = sorted(n for n in os.listdir(out)
                   if os.path.isfile(os.path.join(out, n)) and n != "sw.js" and not n.endswith(".tmp"))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0")
        with open(os.path.join(out, name), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    with open(os.path.join(app, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    target = os.path.join(out, "sw.js")
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            if f.read() == worker:
                return
    tmp = target + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(worker)
    os.replace(tmp, target)


if __name__ == "__main__":
    main()
