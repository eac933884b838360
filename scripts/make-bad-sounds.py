#!/usr/bin/python3
"""Writes the damaged sound files the decoder tests feed it (tests/platform/fixtures/bad/).

    /usr/bin/python3 scripts/make-bad-sounds.py

Each but the last is tests/platform/fixtures/tone.ogg (a quarter second of mono at 44100 a
second, three Ogg pages: identification header, comment and setup headers, audio) with one
field changed and the page checksums made right again, so only the decoder's own checks can
refuse it:

  cut-512.ogg         the first 512 bytes: the setup header ends mid-way
  six-channels.ogg    the identification header says 6 channels
  fast-rate.ogg       the identification header says 3,000,000 samples a second
  vendor-4g.ogg       the comment header's vendor string claims 0xFFFFFFF0 bytes
  comments-4g.ogg     the comment header claims 0xFFFFFFF0 comments
  long-claim.ogg      bench/audio/chord-10s.ogg (ten seconds of stereo, ten pages) whose last
                      page claims 2^40 samples (twenty-five years of sound); a stream of one
                      audio page cannot claim more than it holds, since its length is
                      counted back from that page
  cut-mid-page.ogg    chord-10s.ogg cut off in the middle of its sixth page
  cut-at-page.ogg     chord-10s.ogg without its last five pages: it ends on a whole page that
                      is not the stream's last
  no-samples.ogg      tone.ogg's two header pages alone, the second marked the stream's last
  no-samples.wav      a 16-bit mono WAV whose "data" chunk says 0 bytes

and beside tone.ogg (tests/platform/fixtures/) one sound that is whole, which the decoder
reads and the sound fuzzer starts from:

  ima-adpcm.wav       a tenth of a second of silence in mono IMA ADPCM at 22050 a second (four
                      blocks of 256 bytes, 505 samples each)

The output is the same on every run (no randomness, no time).
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "tests/platform/fixtures/tone.ogg")
LONG = os.path.join(ROOT, "bench/audio/chord-10s.ogg")
OUT = os.path.join(ROOT, "tests/platform/fixtures/bad")


def crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


TABLE = crc_table()


def page_crc(page):
    crc = 0
    for b in page:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ TABLE[((crc >> 24) & 0xFF) ^ b]
    return crc


def pages(data):
    """The pages of an Ogg stream as bytearrays."""
    out, at = [], 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS", "not an Ogg page at %d" % at
        count = data[at + 26]
        size = 27 + count + sum(data[at + 27:at + 27 + count])
        out.append(bytearray(data[at:at + size]))
        at += size
    return out


def sealed(page):
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", page_crc(page))
    return page


def body(page):
    """Offset of the first packet byte in the page."""
    return 27 + page[26]


def write(name, data, folder=OUT):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def riff(chunks):
    body = b"WAVE" + b"".join(tag + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)
                              for tag, data in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pcm_format(channels, rate, bits):
    align = channels * bits // 8
    return struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)


def ima_adpcm(blocks, block_align=256, rate=22050):
    """Mono IMA ADPCM: each block a header (first sample 0, step index 0) and nibbles of 0."""
    per_block = (block_align - 4) * 2 + 1
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, rate * block_align // per_block, block_align, 4, 2, per_block)
    block = struct.pack("<hBB", 0, 0, 0) + b"\0" * (block_align - 4)
    return riff([(b"fmt ", fmt), (b"data", block * blocks)])


def main():
    os.makedirs(OUT, exist_ok=True)
    tone = open(SOURCE, "rb").read()
    write("cut-512.ogg", tone[:512])

    def changed(edit, source=tone):
        p = pages(source)
        edit(p)
        return b"".join(sealed(page) for page in p)

    # Identification header: 0x01 "vorbis", version (4), channels (1), rate (4), ...
    def channels(p):
        p[0][body(p[0]) + 11] = 6

    def rate(p):
        at = body(p[0]) + 12
        p[0][at:at + 4] = struct.pack("<I", 3000000)

    # Comment header: 0x03 "vorbis", vendor length (4), vendor, comment count (4), ...
    def vendor(p):
        at = body(p[1]) + 7
        p[1][at:at + 4] = struct.pack("<I", 0xFFFFFFF0)

    def comments(p):
        at = body(p[1]) + 7
        length = struct.unpack("<I", p[1][at:at + 4])[0]
        p[1][at + 4 + length:at + 8 + length] = struct.pack("<I", 0xFFFFFFF0)

    def claim(p):
        p[-1][6:14] = struct.pack("<q", 1 << 40)

    write("six-channels.ogg", changed(channels))
    write("fast-rate.ogg", changed(rate))
    write("vendor-4g.ogg", changed(vendor))
    write("comments-4g.ogg", changed(comments))
    chord = open(LONG, "rb").read()
    write("long-claim.ogg", changed(claim, chord))

    chord_pages = pages(chord)
    write("cut-mid-page.ogg", b"".join(chord_pages[:5]) + chord_pages[5][:len(chord_pages[5]) // 2])
    write("cut-at-page.ogg", b"".join(chord_pages[:-5]))

    def headers_only(p):
        del p[2:]
        p[1][5] |= 0x04  # the last page of the stream

    write("no-samples.ogg", changed(headers_only))
    write("no-samples.wav", riff([(b"fmt ", pcm_format(1, 22050, 16)), (b"data", b"")]))
    write("ima-adpcm.wav", ima_adpcm(4), os.path.dirname(OUT))


if __name__ == "__main__":
    main()
