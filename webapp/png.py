"""Just enough PNG for the browser tests: reads 8-bit RGB and RGBA images (what Chromium and the
game's screenshots write) and compares rectangles of two of them."""
import struct
import zlib


class Image:
    def __init__(self, width, height, channels, rows):
        self.width, self.height, self.channels, self.rows = width, height, channels, rows

    def pixel(self, x, y):
        i = x * self.channels
        return self.rows[y][i:i + 3]


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return Image(width, height, channels, rows)


def difference(first, second, box, cell=6):
    """Mean absolute difference, from 0 to 255, of the average colours of the cell x cell squares
    that tile box (x, y, w, h). Averaging first lets two scalers' filtering differ a little while a
    shape drawn elsewhere, or not at all, still shows."""
    x0, y0, w, h = box
    total, count = 0.0, 0
    for cy in range(y0, y0 + h - cell + 1, cell):
        for cx in range(x0, x0 + w - cell + 1, cell):
            sums = [0, 0, 0, 0, 0, 0]
            for y in range(cy, cy + cell):
                for x in range(cx, cx + cell):
                    p, q = first.pixel(x, y), second.pixel(x, y)
                    for c in range(3):
                        sums[c] += p[c]
                        sums[3 + c] += q[c]
            total += sum(abs(sums[c] - sums[3 + c]) for c in range(3)) / (cell * cell)
            count += 3
    return total / count
