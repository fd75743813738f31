// Reading a MusicXML file for the engraver: the score text of a .musicxml/.xml file or of a
// compressed .mxl archive (unzipped here with node's own zlib), checked to be well-formed XML
// whose root is a MusicXML score before verovio sees it. verovio itself reads a truncated or
// mangled file without complaint, and a damaged archive aborts it, so these checks are what
// make "loaded" mean something.

import zlib from 'node:zlib';

// The largest score text taken out of an archive: far above any real score, far below what
// would exhaust the process.
const kMaxScoreBytes = 256 * 1024 * 1024;

export class ScoreFileError extends Error {}

// The zip archive's CRC-32 (node's own zlib.crc32 is newer than some node the tests run on).
const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = kCrcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

export function isZip(bytes) {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 &&
    bytes[3] === 0x04;
}

// The entries of a zip archive from its central directory: name, method, sizes, crc and where
// the entry's local header is.
function zipEntries(bytes) {
  const minimumEnd = 22;
  let end = -1;
  for (let at = bytes.length - minimumEnd; at >= Math.max(0, bytes.length - minimumEnd - 65535);
    --at) {
    if (bytes.readUInt32LE(at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new ScoreFileError('not a zip archive: no end of central directory');
  const count = bytes.readUInt16LE(end + 10);
  const directorySize = bytes.readUInt32LE(end + 12);
  const directoryStart = bytes.readUInt32LE(end + 16);
  if (directoryStart + directorySize > end) {
    throw new ScoreFileError('damaged zip archive: the central directory lies outside the file');
  }
  const entries = [];
  let at = directoryStart;
  for (let i = 0; i < count; ++i) {
    if (at + 46 > end || bytes.readUInt32LE(at) !== 0x02014b50) {
      throw new ScoreFileError(`damaged zip archive: central directory entry ${i + 1}`);
    }
    const nameLength = bytes.readUInt16LE(at + 28);
    const extraLength = bytes.readUInt16LE(at + 30);
    const commentLength = bytes.readUInt16LE(at + 32);
    if (at + 46 + nameLength > end) {
      throw new ScoreFileError(`damaged zip archive: central directory entry ${i + 1}`);
    }
    entries.push({
      flags: bytes.readUInt16LE(at + 8),
      method: bytes.readUInt16LE(at + 10),
      crc: bytes.readUInt32LE(at + 16),
      compressedSize: bytes.readUInt32LE(at + 20),
      size: bytes.readUInt32LE(at + 24),
      localHeader: bytes.readUInt32LE(at + 42),
      name: bytes.subarray(at + 46, at + 46 + nameLength).toString('utf8'),
    });
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

function entryData(bytes, entry) {
  const at = entry.localHeader;
  if (at + 30 > bytes.length || bytes.readUInt32LE(at) !== 0x04034b50) {
    throw new ScoreFileError(`damaged zip archive: no local header for ${entry.name}`);
  }
  const start = at + 30 + bytes.readUInt16LE(at + 26) + bytes.readUInt16LE(at + 28);
  if (start + entry.compressedSize > bytes.length) {
    throw new ScoreFileError(`damaged zip archive: ${entry.name} runs past the end of the file`);
  }
  if (entry.flags & 1) throw new ScoreFileError(`${entry.name} is encrypted`);
  if (entry.size > kMaxScoreBytes) throw new ScoreFileError(`${entry.name} is too large`);
  const stored = bytes.subarray(start, start + entry.compressedSize);
  let data;
  if (entry.method === 0) {
    data = stored;
  } else if (entry.method === 8) {
    try {
      data = zlib.inflateRawSync(stored, { maxOutputLength: kMaxScoreBytes });
    } catch (error) {
      throw new ScoreFileError(`damaged zip archive: ${entry.name}: ${error.message}`);
    }
  } else {
    throw new ScoreFileError(`${entry.name} is compressed with method ${entry.method}`);
  }
  if (data.length !== entry.size || crc32(data) !== entry.crc) {
    throw new ScoreFileError(`damaged zip archive: ${entry.name} fails its check`);
  }
  return data;
}

// The score of a compressed MusicXML archive: the first <rootfile> of META-INF/container.xml,
// else the first .xml or .musicxml file outside META-INF.
function scoreOfArchive(bytes) {
  const entries = zipEntries(bytes);
  const byName = new Map(entries.map((entry) => [entry.name, entry]));
  let chosen = null;
  const container = byName.get('META-INF/container.xml');
  if (container !== undefined) {
    const text = decodeText(entryData(bytes, container));
    const rootfile = /<rootfile\b[^>]*\bfull-path\s*=\s*("([^"]*)"|'([^']*)')/.exec(text);
    if (rootfile !== null) {
      const name = rootfile[2] !== undefined ? rootfile[2] : rootfile[3];
      chosen = byName.get(name);
      if (chosen === undefined) {
        throw new ScoreFileError(`the archive's container names ${name}, which it lacks`);
      }
    }
  }
  if (chosen === null) {
    chosen = entries.find((entry) => !entry.name.startsWith('META-INF/') &&
      /\.(xml|musicxml)$/i.test(entry.name));
  }
  if (chosen === undefined || chosen === null) {
    throw new ScoreFileError('the archive holds no MusicXML score');
  }
  return { name: chosen.name, text: decodeText(entryData(bytes, chosen)) };
}

// UTF-8 unless a byte order mark says UTF-16.
function decodeText(bytes) {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) {
    return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  }
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) {
    return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  }
  const text = new TextDecoder('utf-8', { fatal: false }).decode(bytes);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

function lineAt(text, offset) {
  let line = 1;
  for (let i = text.indexOf('\n'); i !== -1 && i < offset; i = text.indexOf('\n', i + 1)) ++line;
  return line;
}

const kName = '[A-Za-z_:\\u00C0-\\uFFFF][-\\w.:\\u00B7\\u00C0-\\uFFFF]*';
const kReference = new RegExp(`&(?:${kName}|#[0-9]+|#x[0-9A-Fa-f]+);`, 'y');
const kAttribute = new RegExp(`\\s+(${kName})\\s*=\\s*(?:"([^<"]*)"|'([^<']*)')`, 'y');
const kStartTag = new RegExp(`<(${kName})`, 'y');
const kEndTag = new RegExp(`</(${kName})\\s*>`, 'y');

// Whether the references of a piece of text or an attribute value are all well-formed: the
// offset of the first bad ampersand, or -1.
function badReference(text) {
  for (let at = text.indexOf('&'); at !== -1; at = text.indexOf('&', at + 1)) {
    kReference.lastIndex = at;
    if (!kReference.test(text)) return at;
  }
  return -1;
}

// Checks that `text` is one well-formed XML document and returns its root element's name;
// throws ScoreFileError naming the line of the first fault.
export function checkWellFormed(text) {
  const fail = (offset, what) => {
    throw new ScoreFileError(`not well-formed XML: line ${lineAt(text, offset)}: ${what}`);
  };
  const open = [];
  let root = null;
  let at = 0;
  while (at < text.length) {
    const lt = text.indexOf('<', at);
    const chunk = text.slice(at, lt === -1 ? text.length : lt);
    if (chunk.trim() !== '') {
      if (open.length === 0) fail(at, 'text outside the root element');
      const bad = badReference(chunk);
      if (bad !== -1) fail(at + bad, 'an ampersand that starts no reference');
    }
    if (lt === -1) break;
    at = lt;
    if (text.startsWith('<!--', at)) {
      const close = text.indexOf('-->', at + 4);
      if (close === -1) fail(at, 'a comment that does not end');
      at = close + 3;
    } else if (text.startsWith('<![CDATA[', at)) {
      if (open.length === 0) fail(at, 'CDATA outside the root element');
      const close = text.indexOf(']]>', at + 9);
      if (close === -1) fail(at, 'a CDATA section that does not end');
      at = close + 3;
    } else if (text.startsWith('<?', at)) {
      const close = text.indexOf('?>', at + 2);
      if (close === -1) fail(at, 'a processing instruction that does not end');
      at = close + 2;
    } else if (text.startsWith('<!DOCTYPE', at)) {
      if (root !== null || open.length !== 0) fail(at, 'a DOCTYPE after the root element');
      // Up to the '>' that is outside quotes and outside an internal subset.
      let depth = 0;
      let quote = null;
      let i = at + 9;
      for (; i < text.length; ++i) {
        const c = text[i];
        if (quote !== null) {
          if (c === quote) quote = null;
        } else if (c === '"' || c === "'") quote = c;
        else if (c === '[') ++depth;
        else if (c === ']') --depth;
        else if (c === '>' && depth <= 0) break;
      }
      if (i >= text.length) fail(at, 'a DOCTYPE that does not end');
      at = i + 1;
    } else if (text.startsWith('</', at)) {
      const end = kEndTag;
      end.lastIndex = at;
      const match = end.exec(text);
      if (match === null) fail(at, 'a malformed end tag');
      if (open.length === 0 || open[open.length - 1] !== match[1]) {
        fail(at, `</${match[1]}> closes ${open.length === 0 ? 'nothing' :
          `<${open[open.length - 1]}>`}`);
      }
      open.pop();
      at = end.lastIndex;
    } else {
      const start = kStartTag;
      start.lastIndex = at;
      const match = start.exec(text);
      if (match === null) fail(at, 'a "<" that starts no tag');
      if (open.length === 0 && root !== null) fail(at, 'a second root element');
      let i = start.lastIndex;
      const seen = new Set();
      for (;;) {
        kAttribute.lastIndex = i;
        const attribute = kAttribute.exec(text);
        if (attribute === null) break;
        if (seen.has(attribute[1])) fail(i, `attribute ${attribute[1]} given twice`);
        seen.add(attribute[1]);
        const value = attribute[2] !== undefined ? attribute[2] : attribute[3];
        if (badReference(value) !== -1) fail(i, 'an ampersand that starts no reference');
        i = kAttribute.lastIndex;
      }
      while (i < text.length && /\s/.test(text[i])) ++i;
      let empty = false;
      if (text[i] === '/') {
        empty = true;
        ++i;
      }
      if (text[i] !== '>') fail(at, `a malformed <${match[1]}> tag`);
      if (root === null) root = match[1];
      if (!empty) open.push(match[1]);
      at = i + 1;
    }
  }
  if (open.length !== 0) fail(text.length, `<${open[open.length - 1]}> is not closed`);
  if (root === null) fail(0, 'no root element');
  return root;
}

// The MusicXML score text of the file's bytes, checked; throws ScoreFileError.
export function readScore(bytes) {
  const compressed = isZip(bytes);
  const text = compressed ? scoreOfArchive(bytes).text : decodeText(bytes);
  const root = checkWellFormed(text);
  if (root !== 'score-partwise' && root !== 'score-timewise') {
    throw new ScoreFileError(`not a MusicXML score: the root element is <${root}>`);
  }
  return { text, compressed };
}
