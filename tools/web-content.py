#!/usr/bin/env python3
"""Copies content/ for the browser package, smaller: pictures recompressed without loss (optipng), sound
clips encoded as Ogg Vorbis (oggenc) next to nothing else, notes (*.md) left out. Files already up to
date are kept, so a rebuild redoes only what changed.

    tools/web-content.py SOURCE_CONTENT DEST_CONTENT STAMP
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(src) > os.path.getmtime(dst)


def build(src, dst):
    tmp = dst + ".tmp"
    if src.endswith(".png"):
        if os.path.exists(tmp):
            os.remove(tmp)
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", tmp, src], check=True)
    elif src.endswith(".wav"):
        subprocess.run(["oggenc", "-Q", "-q", "4", "-o", tmp, src], check=True)
    else:
        shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def main():
    source, dest, stamp = sys.argv[1:4]
    jobs = []
    wanted = set()
    for root, _, files in os.walk(source):
        for name in files:
            if name.endswith(".md"):
                continue
            src = os.path.join(root, name)
            rel = os.path.relpath(src, source)
            if rel.endswith(".wav"):
                rel = rel[:-4] + ".ogg"
            dst = os.path.join(dest, rel)
            wanted.add(os.path.normpath(dst))
            if newer(src, dst):
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                jobs.append((src, dst))
    # Files whose source went away leave the package too.
    for root, _, files in os.walk(dest):
        for name in files:
            p = os.path.normpath(os.path.join(root, name))
            if p not in wanted:
                os.remove(p)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for f in [pool.submit(build, s, d) for s, d in jobs]:
            f.result()
    with open(stamp, "w") as f:
        f.write("%d files\n" % len(wanted))


if __name__ == "__main__":
    main()
