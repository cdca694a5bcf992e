#!/usr/bin/env python3
"""Writes the inflate target's seeds for the long codes: make_seeds.py
CORPUS_FOLDER. The target takes one byte (piece size in bits 0-1, bit 2 the
portable fast loop) and then a raw Deflate stream.

- zlib's own streams of data whose byte and match-distance frequencies follow
  the Fibonacci numbers, so that its length-limited codes reach 13 to 15 bits
  for literals (11 for distances: zlib's matcher and block splitting flatten
  the distance counts);
- a stream written here with chosen code lengths (literal/length and distance
  codes of 1 to 15 bits) and more than 65,536 codes in one block, so that the
  decoder also pumps messages in the middle of a block.

Each stream is written whole (the fast loop) and in pieces of one byte (only
the careful path), and checked: zlib must decode it, and its longest codes
must be as long as intended."""
import os
import random
import sys
import zlib

FIB = [1, 1]
while len(FIB) < 40:
    FIB.append(FIB[-1] + FIB[-2])


def zlib_raw(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY, mem_level=9):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15, mem_level, strategy)
    return packer.compress(data) + packer.flush()


def skewed_literals(count=22, seed=1):
    """Bytes whose frequencies are Fibonacci numbers, shuffled: no matches to
    speak of, only literal codes of very different lengths."""
    data = bytearray()
    for k in range(count):
        data += bytes([0x20 + k]) * FIB[k]
    random.Random(seed).shuffle(data)
    return bytes(data)


DISTANCE_BASES = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]


def skewed_distances(seed=2):
    """Random bytes holding 12-byte repeats whose only earlier copy lies a
    chosen distance back: distance code c (distances up to 256) is used
    Fibonacci(15 - c) times, in random order."""
    rng = random.Random(seed)
    counter = 0

    def fresh(n):
        # Two bytes of a counter each: no three bytes repeat by chance, so the
        # only matches are the repeats placed here.
        nonlocal counter
        out = bytearray()
        while len(out) < n:
            value = (counter * 40503) % 65521
            out += bytes([value >> 8, value & 0xFF])
            counter += 1
        return bytes(out[:n])

    uses = []
    for code in range(16):
        uses += [code] * FIB[15 - code]
    rng.shuffle(uses)
    data = bytearray(fresh(16))
    for code in uses:
        distance = rng.randint(DISTANCE_BASES[code], DISTANCE_BASES[code + 1] - 1)
        if distance < 12:
            period = fresh(distance)  # repeated: a match at the period
            data += (period * (12 // distance + 2))[:distance + 12]
        else:
            repeat = fresh(12)
            data += repeat + fresh(distance - 12) + repeat
        data += fresh(2)
    return bytes(data)


class BitWriter:
    def __init__(self):
        self.out, self.bits, self.count = bytearray(), 0, 0

    def put(self, value, count):
        self.bits |= value << self.count
        self.count += count
        while self.count >= 8:
            self.out.append(self.bits & 0xFF)
            self.bits >>= 8
            self.count -= 8

    def code(self, code, length):  # Huffman codes go most significant bit first
        self.put(int(format(code, "0%db" % length)[::-1], 2), length)

    def bytes(self):
        return bytes(self.out) + (bytes([self.bits]) if self.count else b"")


def canonical(lengths):
    """RFC 1951 3.2.2: the code of each symbol from the code lengths."""
    counts = [0] * 16
    for n in lengths:
        if n:
            counts[n] += 1
    code, next_code = 0, [0] * 16
    for bits in range(1, 16):
        code = (code + counts[bits - 1]) << 1
        next_code[bits] = code
    codes = [0] * len(lengths)
    for symbol, n in enumerate(lengths):
        if n:
            codes[symbol] = next_code[n]
            next_code[n] += 1
    return codes


LENGTH_BASES = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
                131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DISTANCE_EXTRA = [0, 0, 0, 0] + [k // 2 for k in range(2, 28)]
ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]


def chosen_lengths_block(symbols=70000, seed=3):
    """One final dynamic block whose literal/length and distance codes have
    every length from 1 to 15, with `symbols` codes before its end."""
    rng = random.Random(seed)
    # Sixteen symbols with lengths 1, 2, ..., 14, 15, 15 make a complete code.
    lit_symbols = [ord("a"), ord("b"), ord("c"), ord("d"), 257, ord("e"), 265, ord("f"), 270, ord("g"),
                   275, ord("h"), 280, ord("i"), 285, 256]
    lit_lengths = [0] * 286
    for rank, symbol in enumerate(lit_symbols):
        lit_lengths[symbol] = min(rank + 1, 15)
    dist_symbols = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 29]
    dist_lengths = [0] * 30
    for rank, symbol in enumerate(dist_symbols):
        dist_lengths[symbol] = min(rank + 1, 15)
    lit_codes, dist_codes = canonical(lit_lengths), canonical(dist_lengths)

    w = BitWriter()
    w.put(1, 1)  # BFINAL
    w.put(2, 2)  # dynamic
    w.put(286 - 257, 5)
    w.put(30 - 1, 5)
    # Code lengths sent plainly: every code-length code 4 bits long except
    # 0..15 at 4 bits covers 16 symbols, a complete code of its own.
    cl_lengths = [0] * 19
    for n in range(16):
        cl_lengths[n] = 4
    cl_codes = canonical(cl_lengths)
    w.put(19 - 4, 4)
    for symbol in ORDER:
        w.put(cl_lengths[symbol], 3)
    for n in lit_lengths + dist_lengths:
        w.code(cl_codes[n], 4)

    weights = [2.0 ** -lit_lengths[s] for s in lit_symbols[:-1]]
    emitted = 0
    sequence = rng.choices(lit_symbols[:-1], weights, k=symbols)
    sequence[:len(lit_symbols) - 1] = lit_symbols[:-1]  # every code at least once, early
    for symbol in sequence:
        w.code(lit_codes[symbol], lit_lengths[symbol])
        if symbol < 256:
            emitted += 1
            continue
        index = symbol - 257
        w.put(0, LENGTH_EXTRA[index])
        emitted += LENGTH_BASES[index]
        dist = dist_symbols[rng.randrange(len(dist_symbols))] if rng.random() < 0.5 else \
            rng.choices(dist_symbols, [2.0 ** -dist_lengths[d] for d in dist_symbols])[0]
        w.code(dist_codes[dist], dist_lengths[dist])
        w.put(rng.getrandbits(DISTANCE_EXTRA[dist]) if DISTANCE_EXTRA[dist] else 0, DISTANCE_EXTRA[dist])
    w.code(lit_codes[256], lit_lengths[256])
    return w.bytes()


def longest_codes(stream):
    """The longest literal/length and distance code lengths over the stream's
    dynamic blocks, walking every block's codes (zlib decodes the stream, so it
    is well formed)."""
    bits = int.from_bytes(stream, "little")
    pos = 0

    def take(n):
        nonlocal pos
        value = (bits >> pos) & ((1 << n) - 1)
        pos += n
        return value

    def decoder(lengths):
        codes = canonical(lengths)
        table = {(lengths[s], codes[s]): s for s in range(len(lengths)) if lengths[s]}

        def symbol():
            code, n = 0, 0
            while (n, code) not in table:
                code = (code << 1) | take(1)
                n += 1
            return table[(n, code)]
        return symbol

    longest = [0, 0]
    while True:
        final, kind = take(1), take(2)
        if kind == 0:
            pos = (pos + 7) // 8 * 8
            length = take(16)
            take(16)
            pos += 8 * length
        else:
            if kind == 1:
                lit, dist = [8] * 144 + [9] * 112 + [7] * 24 + [8] * 8, [5] * 30
            else:
                hlit, hdist, hclen = take(5) + 257, take(5) + 1, take(4) + 4
                cl = [0] * 19
                for i in range(hclen):
                    cl[ORDER[i]] = take(3)
                next_length = decoder(cl)
                lengths = []
                while len(lengths) < hlit + hdist:
                    s = next_length()
                    if s < 16:
                        lengths.append(s)
                    elif s == 16:
                        lengths += [lengths[-1]] * (3 + take(2))
                    else:
                        lengths += [0] * ((3 + take(3)) if s == 17 else (11 + take(7)))
                lit, dist = lengths[:hlit], lengths[hlit:]
                longest = [max(longest[0], max(lit)), max(longest[1], max(dist))]
            next_lit, next_dist = decoder(lit), decoder(dist)
            while (s := next_lit()) != 256:
                if s > 256:
                    take(LENGTH_EXTRA[s - 257])
                    take(DISTANCE_EXTRA[next_dist()])
        if final:
            return tuple(longest)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    literals, distances = skewed_literals(), skewed_distances()
    streams = {
        "skewed_literals_huffman_only": (zlib_raw(literals, strategy=zlib.Z_HUFFMAN_ONLY), 13, 0),
        "skewed_literals_level9": (zlib_raw(literals), 13, 0),
        "skewed_distances_level9": (zlib_raw(distances), 0, 11),
        "chosen_lengths_70000_codes": (chosen_lengths_block(), 15, 15),
    }
    for name, (stream, literal_bits, distance_bits) in streams.items():
        decoded = zlib.decompressobj(-15, zdict=bytes(32768)).decompress(stream)
        assert decoded, name
        longest = longest_codes(stream)
        assert longest[0] >= literal_bits and longest[1] >= distance_bits, (name, longest)
        print(f"{name}: {len(stream)} bytes, longest codes {longest}, {len(decoded)} bytes out")
        for prefix, suffix in ((0, ""), (1, "_pieces1"), (4, "_portable")):
            with open(os.path.join(folder, name + suffix), "wb") as f:
                f.write(bytes([prefix]) + stream)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus"))
