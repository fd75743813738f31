// The independent reader of the MusicXML files the substitute host writes: the verovio engraver.
//
//   node engraver.mjs inspect FILE [FILE...]
//       One JSON object a line on standard output, one per file in order: whether it loaded,
//       what verovio logged (errors, warnings), and every tuplet verovio read, with where it is,
//       what the file states of it and how it is drawn. Exit code 0 (a file that did not load
//       says so in its object), 2 for a usage error.
//   node engraver.mjs render FILE --measures RANGE[,RANGE...] [--json] [--fit]
//       The SVG of those measures (RANGE is A-B or A, measures counted from 1 in score order,
//       whatever the score prints); several ranges are stacked in one SVG. With --json, one
//       object: the fields of inspect and `pieces`, one SVG per range. With --fit, each page is
//       as wide as its music rather than the page's width (a measure alone takes a fraction). Exit code 0, 1 when the
//       file did not load, 2 for a usage error, a file that cannot be read or measures the
//       score lacks.
//
// FILE is MusicXML text (.xml, .musicxml) or compressed MusicXML (a zip archive, whatever its
// name). A file that is no well-formed XML, or whose root is no MusicXML score, or an archive
// that is damaged, is not loaded, with that as its one error (scorefile.mjs): verovio itself
// would take a truncated file without complaint.
//
// What verovio reads as a tuplet: each note's first <tuplet type="start"> (a second start on
// the same note is dropped) up to its stop; notes with a <time-modification> and no <tuplet>
// are no tuplet to it. Its layer is the MusicXML voice number.
//
// Tuplet ids. Every tuplet gets an id that says where it is in the MusicXML file, the same in
// the JSON and in the SVG (its <g class="tuplet"> element), so that a tuplet of a file and of
// the file written from it have the same id:
//   tuplet-m<M>-s<S>-l<L>-<K>
// M is the measure's position in the score (the M-th <measure> of each part, from 1), S the
// staff counted through the parts in order (a part of two staves takes two numbers), L the
// voice, K the tuplet's place among the tuplets that start in that measure, staff and voice, in
// the order of their first notes (an outer tuplet before the one nested in it). verovio's own
// ids, kept as `engraverId`, change whenever the file does.

import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit, enableLog, enableLogToBuffer, LOG_WARNING } from 'verovio/esm';
import fs from 'node:fs';

import { attributesOf, drawnTuplets, tupletsOfMei } from './engraving.mjs';
import { ScoreFileError, readScore } from './scorefile.mjs';

const kUsage =
  'usage: node engraver.mjs inspect FILE [FILE...]\n' +
  '       node engraver.mjs render FILE --measures RANGE[,RANGE...] [--json] [--fit]\n';

class UsageError extends Error {}

// The layout every run uses, so that the same file is drawn the same way each time.
const kLayout = {
  inputFrom: 'musicxml',
  xmlIdSeed: 1,
  pageWidth: 2100,
  pageHeight: 2970,
  header: 'none',
  footer: 'none',
};

// verovio's log lines read "[Error] text", "[Warning] text"; a line that continues the one
// before it starts with a tab. The same message logged by several layout passes counts once.
function splitLog(text, into = { errors: [], warnings: [] }) {
  let last = null;
  for (const line of text.split('\n')) {
    const level = /^\[(Error|Warning|Info|Debug)\]\s?(.*)$/.exec(line);
    if (level === null) continue;
    const list = level[1] === 'Error' ? into.errors : level[1] === 'Warning' ? into.warnings
      : null;
    if (list === null) continue;
    const message = level[2].trimEnd();
    if (message.startsWith('\t') && last !== null) {
      last.list[last.index] += ` ${message.trim()}`;
      continue;
    }
    list.push(message);
    last = { list, index: list.length - 1 };
  }
  into.errors = [...new Set(into.errors)];
  into.warnings = [...new Set(into.warnings)];
  return into;
}

let verovioModule = null;
let verovioVersion = null;

async function startVerovio() {
  verovioModule = await createVerovioModule();
  enableLogToBuffer(true, verovioModule);
  enableLog(LOG_WARNING, verovioModule);
  const toolkit = new VerovioToolkit(verovioModule);
  verovioVersion = `verovio ${toolkit.getVersion()}`;
  toolkit.destroy();
}

function newToolkit() {
  const toolkit = new VerovioToolkit(verovioModule);
  toolkit.setOptions(kLayout);
  toolkit.getLog();  // what an earlier file left in the buffer
  return toolkit;
}

// Reads FILE and hands its score to a fresh toolkit: { toolkit, loaded, log, unreadable }.
// A file that cannot be read, or is no well-formed MusicXML score, is not given to verovio:
// it is not loaded, and the reason is its one error.
function load(path) {
  const log = { errors: [], warnings: [] };
  let score;
  try {
    score = readScore(fs.readFileSync(path));
  } catch (error) {
    if (error instanceof ScoreFileError) {
      log.errors.push(error.message);
      return { toolkit: null, loaded: false, log, unreadable: false };
    }
    if (error.code !== undefined) {
      log.errors.push(`cannot read ${path}: ${error.message}`);
      return { toolkit: null, loaded: false, log, unreadable: true };
    }
    throw error;
  }
  const toolkit = newToolkit();
  const loaded = Boolean(toolkit.loadData(score.text));
  splitLog(toolkit.getLog(), log);
  if (!loaded && log.errors.length === 0) log.errors.push('verovio did not load the score');
  return { toolkit, loaded, log, unreadable: false };
}

// The tuplets of the loaded score with how each is drawn (the pages that hold tuplets drawn),
// and the ids verovio gave them mapped to the ids that say where they are.
function readTuplets(toolkit, log) {
  const { tuplets, measures } = tupletsOfMei(toolkit.getMEI({ pageNo: 0 }));
  const pages = new Set();
  for (const tuplet of tuplets) {
    if (tuplet.engraverId !== null) pages.add(toolkit.getPageWithElement(tuplet.engraverId));
  }
  const svg = [];
  for (const page of [...pages].sort((a, b) => a - b)) {
    if (page >= 1) svg.push(toolkit.renderToSVG(page));
  }
  splitLog(toolkit.getLog(), log);  // drawing logs too (a beam or tuplet it cannot place)
  const drawn = drawnTuplets(svg.join('\n'));
  const renamed = new Map();
  for (const tuplet of tuplets) {
    const drawing = drawn.get(tuplet.engraverId);
    tuplet.drawn = drawing !== undefined;
    tuplet.numberDrawn = drawing !== undefined && drawing.number;
    tuplet.bracketDrawn = drawing !== undefined && drawing.bracket;
    if (tuplet.engraverId !== null) renamed.set(tuplet.engraverId, tuplet.id);
  }
  return { tuplets, measures, renamed };
}

async function inspect(path) {
  const read = load(path);
  const report = {
    file: path,
    engraver: verovioVersion,
    loaded: read.loaded,
    errors: read.log.errors,
    warnings: read.log.warnings,
    measures: 0,
    tuplets: [],
  };
  if (read.toolkit !== null) {
    if (read.loaded) {
      const { tuplets, measures } = readTuplets(read.toolkit, read.log);
      report.measures = measures;
      report.tuplets = tuplets;
    }
    read.toolkit.destroy();
  }
  return report;
}

// "3-5,8" -> [[3, 5], [8, 8]]
function parseRanges(text) {
  const ranges = [];
  for (const part of text.split(',')) {
    const match = /^\s*(\d{1,9})\s*(?:-\s*(\d{1,9})\s*)?$/.exec(part);
    if (match === null) throw new UsageError(`not a measure range: "${part}"`);
    const first = Number(match[1]);
    const last = match[2] !== undefined ? Number(match[2]) : first;
    if (first < 1 || last < first) throw new UsageError(`not a measure range: "${part}"`);
    ranges.push([first, last]);
  }
  return ranges;
}

// verovio's ids of the tuplets replaced by the ids that say where they are.
function renameIds(svg, renamed) {
  return svg.replace(/(\sid=")([^"]*)(")/g,
    (whole, before, id, after) => (renamed.has(id) ? before + renamed.get(id) + after : whole));
}

// The SVG pieces stacked one under the other in one SVG document.
function stackSvg(pieces) {
  if (pieces.length === 1) return pieces[0];
  let width = 0;
  let height = 0;
  const placed = [];
  for (const piece of pieces) {
    const root = /<svg\b[^>]*>/.exec(piece);
    const size = root === null ? {} : attributesOf(root[0]);
    const pieceWidth = parseFloat(size.width) || 0;
    const pieceHeight = parseFloat(size.height) || 0;
    placed.push(piece.replace(/^\s*<\?xml[^>]*\?>\s*/, '')
      .replace(/<svg\b/, `<svg x="0" y="${height}"`));
    width = Math.max(width, pieceWidth);
    height += pieceHeight;
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
    `width="${width}px" height="${height}px" viewBox="0 0 ${width} ${height}">\n` +
    placed.join('\n') + '\n</svg>\n';
}

// The SVG of each range of measures, with the tuplets' ids renamed; the file's report besides.
async function render(path, ranges, fit) {
  const read = load(path);
  if (read.unreadable) throw new UsageError(read.log.errors[0]);
  const result = { file: path, engraver: verovioVersion, loaded: read.loaded,
    errors: read.log.errors, warnings: read.log.warnings, measures: 0, tuplets: [], pieces: [] };
  if (read.toolkit === null) return result;
  try {
    if (!read.loaded) return result;
    const { tuplets, measures, renamed } = readTuplets(read.toolkit, read.log);
    result.measures = measures;
    result.tuplets = tuplets;
    const outside = ranges.find(([, last]) => last > measures);
    if (outside !== undefined) {
      throw new UsageError(`${path} has ${measures} measures, not ${outside[1]}`);
    }
    read.toolkit.setOptions({ adjustPageHeight: true, adjustPageWidth: fit });
    for (const [first, last] of ranges) {
      read.toolkit.select({ measureRange: `${first}-${last}` });
      read.toolkit.redoLayout();
      const pages = [];
      for (let page = 1, count = read.toolkit.getPageCount(); page <= count; ++page) {
        pages.push(renameIds(read.toolkit.renderToSVG(page), renamed));
      }
      result.pieces.push({ measures: [first, last], svg: stackSvg(pages) });
    }
    splitLog(read.toolkit.getLog(), read.log);
    return result;
  } finally {
    read.toolkit.destroy();
  }
}

async function main(args) {
  const [mode, ...rest] = args;
  if (mode === 'inspect' || mode === 'render') await startVerovio();
  if (mode === 'inspect') {
    if (rest.length === 0) throw new UsageError('inspect needs a file');
    for (const path of rest) process.stdout.write(JSON.stringify(await inspect(path)) + '\n');
    return 0;
  }
  if (mode === 'render') {
    let path = null;
    let ranges = null;
    let asJson = false;
    let fit = false;
    for (let i = 0; i < rest.length; ++i) {
      if (rest[i] === '--measures' && i + 1 < rest.length) ranges = parseRanges(rest[++i]);
      else if (rest[i] === '--json') asJson = true;
      else if (rest[i] === '--fit') fit = true;
      else if (path === null) path = rest[i];
      else throw new UsageError(`unexpected argument "${rest[i]}"`);
    }
    if (path === null || ranges === null) {
      throw new UsageError('render needs a file and --measures');
    }
    const result = await render(path, ranges, fit);
    if (asJson) {
      process.stdout.write(JSON.stringify(result) + '\n');
    } else if (result.loaded) {
      process.stdout.write(stackSvg(result.pieces.map((piece) => piece.svg)));
    } else {
      process.stderr.write(`engraver: ${path} did not load: ${result.errors.join('; ')}\n`);
    }
    return result.loaded ? 0 : 1;
  }
  throw new UsageError(mode === undefined ? 'no mode given' : `unknown mode "${mode}"`);
}

try {
  process.exitCode = await main(process.argv.slice(2));
} catch (error) {
  if (!(error instanceof UsageError)) throw error;
  process.stderr.write(`engraver: ${error.message}\n${kUsage}`);
  process.exitCode = 2;
}
