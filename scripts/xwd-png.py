#!/usr/bin/env python3
# An X window dump (xwd -root, 24/32-bit TrueColor, ZPixmap) as PNG, with no library beyond zlib.
# Usage: xwd-png.py IN.xwd OUT.png
import struct, sys, zlib

daten = open(sys.argv[1], 'rb').read()
kopf = struct.unpack('>25I', daten[:100])
groesse, breite, hoehe = kopf[0], kopf[4], kopf[5]
reihenfolge, bpp, zeile, ncolors = kopf[7], kopf[11], kopf[12], kopf[19]
if bpp not in (24, 32):
    sys.exit(f'only 24 or 32 bits per pixel, not {bpp}')
n = bpp // 8
pixel = daten[groesse + ncolors * 12:]
roh = bytearray()
for y in range(hoehe):
    roh.append(0)
    z = pixel[y * zeile:y * zeile + breite * n]
    for x in range(breite):
        p = z[n * x:n * x + n]
        roh += bytes((p[2], p[1], p[0])) if reihenfolge == 0 else bytes((p[n - 3], p[n - 2], p[n - 1]))
def block(art, inhalt):
    return struct.pack('>I', len(inhalt)) + art + inhalt + struct.pack('>I', zlib.crc32(art + inhalt) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + block(b'IHDR', struct.pack('>IIBBBBB', breite, hoehe, 8, 2, 0, 0, 0))
png += block(b'IDAT', zlib.compress(bytes(roh), 6)) + block(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
