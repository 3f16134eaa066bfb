// PNG files made byte by byte, so that a test can claim any size in the header: the hostile
// image cases and the image fuzz target's seeds (fuzz/make-corpus). Nothing here checks.
import { constants, deflateRawSync, deflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A PNG of the given header whose one IDAT chunk holds `idat` as it is (already compressed);
// `extra` chunks ([type, data]) come before it.
export function pngFile(width, height, idat, { bitDepth = 8, colorType = 6, interlace = 0, extra = [] } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([bitDepth, colorType, 0, 0, interlace], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...extra.map(([type, data]) => chunk(type, data)),
    chunk("IDAT", idat),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// The compressed rows of an image whose every row is `row` (its bytes, unfiltered).
export function rows(height, row) {
  const one = Buffer.concat([Buffer.from([0]), Buffer.from(row)]);
  return deflateSync(Buffer.concat(Array.from({ length: height }, () => one)));
}

// A header claiming `width` × `height` with the first 17 bytes of a compressed stream: with
// 32768 × 32767, the 74-byte file that once made the image commands allocate 4 GiB.
export function headerOnly(width, height) {
  return pngFile(width, height, deflateSync(Buffer.alloc(1 << 16)).subarray(0, 17));
}

// zlib's check value of `bytes`, as its two sums.
function adler32(bytes) {
  let a = 1, b = 0;
  for (const x of bytes) {
    a = (a + x) % 65521;
    b = (b + a) % 65521;
  }
  return [a, b];
}

// The compressed rows of `rows`, then `mib` MiB of zeros in the same stream: one compressed
// MiB repeated, so that gigabytes take no time to make (about 1 KB a MiB).
export function rowsThenZeros(height, row, mib) {
  const one = Buffer.concat([Buffer.from([0]), Buffer.from(row)]);
  const raw = Buffer.concat(Array.from({ length: height }, () => one));
  const block = (bytes) => deflateRawSync(bytes, { finishFlush: constants.Z_FULL_FLUSH });
  const zeros = block(Buffer.alloc(1 << 20));
  let [a, b] = adler32(raw);
  b = (b + a * ((mib * 1048576) % 65521)) % 65521;  // zeros add only to the second sum
  const check = Buffer.alloc(4);
  check.writeUInt32BE(((b << 16) | a) >>> 0);
  return Buffer.concat([Buffer.from([0x78, 0x01]), block(raw), ...Array(mib).fill(zeros), deflateRawSync(Buffer.alloc(0)), check]);
}
