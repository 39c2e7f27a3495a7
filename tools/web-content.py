#!/usr/bin/env python3
"""Makes the browser page's content from content/: smaller, and split by when the game needs it.

- Pictures are recompressed without loss (optipng); the full-screen ones without transparency (story
  pages and their thumbnails, backgrounds) become JPEG at a quality with no visible banding, and the
  page's copy of manifest.json names the .jpg files. Clips become Ogg Vorbis (oggenc); notes (*.md) are
  left out. The desktop's content/ is not touched.
- DEST/core/ is what the first frame waits for (packed by Emscripten's file packager into hexheal.data):
  the data files, the levels, the splash's picture, and the font cut down to the characters the game's
  texts use (pyftsubset).
- The rest goes into later packages the page downloads after its first frame, in this order: "menu"
  (the pictures of the menu and its windows, which come while the splash shows), "story" (the first
  story page, which a first start opens with), "levels" (the pictures only level select and
  the puzzles draw, and the pictures of the first puzzle's messages), "sound" (music and clips), "pages" (the
  other story pages, then the story's thumbnails) and "messages" (the other messages' and tutorials'
  pictures). Each is WEB_OUT/hexheal-NAME.data, its files' places listed in WEB_OUT/hexheal-packages.json.

Files already up to date are kept, so a rebuild redoes only what changed.

    tools/web-content.py SOURCE_CONTENT DEST STAMP WEB_OUT FONT SOURCE_ROOT
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

from PIL import Image

# Full-screen pictures at quality 88 with 4:2:0 colour: no banding to see in the story's and the
# backgrounds' gradients (40-50 dB against the PNGs), at two thirds of the size of 4:4:4 at 90. The story's
# small thumbnails lose too much of their edges to 4:2:0 (29 dB): 4:4:4 at 92 (34-36 dB).
JPEG_QUALITY = 88
JPEG_SUBSAMPLING = 2
THUMB_QUALITY, THUMB_SUBSAMPLING = 92, 0
# The later packages, in download order, with the content paths (relative, .wav as .ogg) they take, by
# when a first start needs them. The page writes each file into the game's file system as soon as its
# bytes are in, so a package's files come in their order. The first frame is the splash, which shows for
# a few seconds: the pictures of the menu and its windows come meanwhile ("menu": every picture no other
# package takes; the menu waits for it). A first start then opens the story: its first page comes next
# ("story"), then the level art a new player meets right after it ("levels": what only level select and
# the puzzles draw, its buttons, the backgrounds, the board's tiles, previews, portals, sprites and
# particles, and the pictures of the first puzzle's messages; level select waits for it), then the sound
# (silent until it comes; the menu's music then starts), then the rest of the story in reading order
# with the thumbnails of the menu's story screen last ("pages"), and last the messages and tutorials
# (large pictures with transparency, kept as PNG).
LATER = [
    ("menu", None),
    ("story", re.compile(r"^art/story_00\.")),
    ("levels", re.compile(r"^art/(bg_levelselect_|bg_puzzle|level_button|world_closed|tile_|preview_|portal_|"
                          r"sprite_|particle_)")),
    ("sound", re.compile(r"^sound/")),
    ("pages", re.compile(r"^art/story_")),
    ("messages", re.compile(r"^art/(msg_|tutorial_)")),
]
# The pictures the first frame waits for: the splash's (and the pointer's, a few hundred bytes).
FIRST_FRAME_PICTURES = re.compile(r"^art/(bg_splash|cursor)\.")
# The pictures of the first puzzle's start messages travel with the level art: a new player meets them
# right after level select, long before the rest of the messages are in.
FIRST_PUZZLE = "Levels/1.json"
# Full-screen pictures: JPEG when they have no transparent pixel.
JPEG_CANDIDATES = re.compile(r"^art/(story_\d+(_thumb)?|bg_[a-z_]+)\.png$")


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(src) > os.path.getmtime(dst)


def opaque(path):
    with Image.open(path) as im:
        if im.mode in ("RGB", "L"):
            return True
        if "A" not in im.getbands():
            return False
        return im.getchannel("A").getextrema() == (255, 255)


def build(src, dst):
    tmp = dst + ".tmp"
    if dst.endswith(".jpg"):
        with Image.open(src) as im:
            thumb = dst.endswith("_thumb.jpg")
            im.convert("RGB").save(tmp, "JPEG", quality=THUMB_QUALITY if thumb else JPEG_QUALITY, optimize=True,
                                   subsampling=THUMB_SUBSAMPLING if thumb else JPEG_SUBSAMPLING)
    elif src.endswith(".png"):
        if os.path.exists(tmp):
            os.remove(tmp)
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", tmp, src], check=True)
    elif src.endswith(".wav"):
        subprocess.run(["oggenc", "-Q", "-q", "4", "-o", tmp, src], check=True)
    else:
        shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def game_characters(source_root, content):
    """Every character of the game's texts: its content files and its sources' string literals."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    folders = [content] + [os.path.join(source_root, d) for d in ("frontend", "gameplay", "progression")]
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".json", ".cpp", ".h", ".txt")):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(f.read())
    chars.update("\u2026\u2019\u201c\u201d\u2013\u2014\u00a0")  # typographic marks a text may gain
    return "".join(sorted(c for c in chars if c >= " "))


def subset_font(font, dst, text):
    tmp_text = dst + ".chars"
    with open(tmp_text, "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run([sys.executable, "-m", "fontTools.subset", font, "--text-file=" + tmp_text,
                    "--output-file=" + dst + ".tmp", "--layout-features=*", "--legacy-kern", "--no-hinting",
                    "--notdef-outline", "--name-IDs=*"], check=True)
    os.remove(tmp_text)
    os.replace(dst + ".tmp", dst)


def first_puzzle_pictures(source):
    """The content paths of the pictures the first puzzle's start messages show."""
    with open(os.path.join(source, "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    with open(os.path.join(source, FIRST_PUZZLE), encoding="utf-8") as f:
        level = json.load(f)
    sprites = {m.get("sprite") for m in level.get("startMessages", []) if isinstance(m, dict)}
    files = set()

    def walk(node):  # the manifest's groups hold entries by name, each with its "file"
        for name, entry in node.items():
            if not isinstance(entry, dict):
                continue
            if "file" in entry:
                if name in sprites:
                    files.add(entry["file"])
            else:
                walk(entry)

    walk(manifest)
    return files


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    source, dest, stamp, web_out, font, source_root = sys.argv[1:7]
    work = os.path.join(dest, "files")  # every converted file, by content path
    core = os.path.join(dest, "core")
    jobs = []
    wanted = {}  # content path -> converted file
    for root, _, files in os.walk(source):
        for name in files:
            if name.endswith(".md"):
                continue
            src = os.path.join(root, name)
            rel = os.path.relpath(src, source).replace(os.sep, "/")
            if rel.endswith(".wav"):
                rel = rel[:-4] + ".ogg"
            elif JPEG_CANDIDATES.match(rel) and opaque(src):
                rel = rel[:-4] + ".jpg"
            dst = os.path.join(work, rel)
            wanted[rel] = dst
            if newer(src, dst):
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                jobs.append((src, dst))
    for root, _, files in os.walk(work):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), work).replace(os.sep, "/")
            if rel not in wanted:
                os.remove(os.path.join(root, name))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for f in [pool.submit(build, s, d) for s, d in jobs]:
            f.result()

    # The page's manifest names the converted files.
    renamed = {r[:-4] + ".png": r for r in wanted if r.endswith(".jpg")}
    manifest_path = wanted.get("manifest.json")
    if manifest_path:
        with open(os.path.join(source, "manifest.json"), encoding="utf-8") as f:
            text = f.read()
        for old, new in renamed.items():
            text = text.replace('"' + old + '"', '"' + new + '"')
        write_if_changed(manifest_path, text.encode("utf-8"))

    # The first package: a fresh tree of hard links (or copies), so that files gone are gone from it.
    packages = {name: [] for name, _ in LATER}
    first_puzzle_art = first_puzzle_pictures(source)
    if os.path.exists(core):
        shutil.rmtree(core)
    # Files in the order they are needed: the story's pages before its thumbnails.
    for rel in sorted(wanted, key=lambda r: (r.endswith("_thumb.jpg") or r.endswith("_thumb.png"), r)):
        later = next((name for name, pattern in LATER if pattern and pattern.match(rel)), None)
        if not later and rel.startswith("art/") and not FIRST_FRAME_PICTURES.match(rel):
            later = "menu"
        if later == "messages" and rel in first_puzzle_art:
            later = "levels"
        if later:
            packages[later].append(rel)
            continue
        out = os.path.join(core, "content", rel)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        try:
            os.link(wanted[rel], out)
        except OSError:
            shutil.copyfile(wanted[rel], out)
    fonts = os.path.join(core, "fonts")
    os.makedirs(fonts, exist_ok=True)
    kept_font = os.path.join(dest, os.path.basename(font))
    chars = game_characters(source_root, source)
    chars_digest = hashlib.sha256((chars + font).encode("utf-8")).hexdigest()
    digest_file = kept_font + ".digest"
    if (not os.path.exists(kept_font) or newer(font, kept_font) or not os.path.exists(digest_file)
            or open(digest_file).read() != chars_digest):
        subset_font(font, kept_font, chars)
        with open(digest_file, "w") as f:
            f.write(chars_digest)
    os.link(kept_font, os.path.join(fonts, os.path.basename(font)))

    # The later packages: each file's bytes one after another, and where each one is.
    os.makedirs(web_out, exist_ok=True)
    index = []
    for name, _ in LATER:
        blob = bytearray()
        files = []
        for rel in packages[name]:
            with open(wanted[rel], "rb") as f:
                data = f.read()
            files.append(["/content/" + rel, len(blob), len(blob) + len(data)])
            blob += data
        file_name = "hexheal-%s.data" % name
        write_if_changed(os.path.join(web_out, file_name), bytes(blob))
        index.append({"name": name, "file": file_name, "size": len(blob),
                      "digest": hashlib.sha256(blob).hexdigest()[:16], "files": files})
    write_if_changed(os.path.join(web_out, "hexheal-packages.json"),
                     (json.dumps({"packages": index}, indent=1) + "\n").encode("utf-8"))
    with open(stamp, "w") as f:
        f.write("%d files\n" % len(wanted))


if __name__ == "__main__":
    main()
