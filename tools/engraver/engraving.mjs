// What verovio made of a score, read from its own output: the tuplets of its MEI (where each
// is and what it states) and, from its SVG, whether each one's number and bracket are drawn.
// Both are documents verovio wrote itself, so a tag scanner reads them.

// The attributes of one start tag, unescaped.
export function attributesOf(tag) {
  const attributes = {};
  const pattern = /([A-Za-z_:][-\w.:]*)\s*=\s*("([^"]*)"|'([^']*)')/g;
  for (let match; (match = pattern.exec(tag)) !== null;) {
    const value = match[3] !== undefined ? match[3] : match[4];
    attributes[match[1]] = value.replace(/&quot;/g, '"').replace(/&apos;/g, "'")
      .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  }
  return attributes;
}

// Calls visit(name, attributeText) for each start tag and leave(name) for each end of an element
// of `text`, a well-formed document verovio wrote (comments, processing instructions and CDATA
// are skipped).
const kTag = new RegExp(
  '<!--[\\s\\S]*?-->|<!\\[CDATA\\[[\\s\\S]*?\\]\\]>|<[?!][^>]*>|<(\\/?)([^\\s/>]+)([^>]*?)(\\/?)>', 'g');

export function walkTags(text, visit, leave) {
  const pattern = new RegExp(kTag);
  for (let match; (match = pattern.exec(text)) !== null;) {
    if (match[2] === undefined) continue;
    if (match[1] === '/') {
      leave(match[2]);
    } else {
      visit(match[2], match[3]);
      if (match[4] === '/') leave(match[2]);
    }
  }
}

function booleanOf(value) {
  if (value === 'true') return true;
  if (value === 'false') return false;
  return null;  // not stated: verovio decides when it draws
}

// Every tuplet of verovio's MEI, in document order, with where it is and what it states.
export function tupletsOfMei(mei) {
  const tuplets = [];
  const stack = [];
  let measureOrdinal = 0;
  let measureNumber = null;
  let staff = null;
  let layer = null;
  const openTuplets = [];
  const startsIn = new Map();  // "m-s-l" -> tuplets started there
  const noteClasses = new Set(['note', 'chord', 'rest', 'space']);

  const describe = (element, attributes, place) => {
    const key = `${place.measure}-${place.staff}-${place.layer}`;
    const order = (startsIn.get(key) || 0) + 1;
    startsIn.set(key, order);
    return {
      id: `tuplet-m${place.measure}-s${place.staff}-l${place.layer}-${order}`,
      engraverId: attributes['xml:id'] || null,
      element,
      measure: place.measure,
      measureNumber: place.measureNumber,
      staff: place.staff,
      layer: place.layer,
      depth: openTuplets.length,
      num: attributes.num !== undefined ? Number(attributes.num) : null,
      numbase: attributes.numbase !== undefined ? Number(attributes.numbase) : null,
      numVisible: booleanOf(attributes['num.visible']),
      bracketVisible: booleanOf(attributes['bracket.visible']),
      numFormat: attributes['num.format'] || null,
      numPlace: attributes['num.place'] || null,
      bracketPlace: attributes['bracket.place'] || null,
      notes: 0,
    };
  };

  walkTags(mei, (name, rest) => {
    const attributes = attributesOf(rest);
    stack.push(name);
    if (name === 'measure') {
      ++measureOrdinal;
      measureNumber = attributes.n !== undefined ? attributes.n : null;
    } else if (name === 'staff') {
      staff = attributes.n !== undefined ? Number(attributes.n) : null;
    } else if (name === 'layer') {
      layer = attributes.n !== undefined ? Number(attributes.n) : null;
    } else if (name === 'tuplet') {
      const tuplet = describe('tuplet', attributes,
        { measure: measureOrdinal, measureNumber, staff, layer });
      tuplets.push(tuplet);
      openTuplets.push(tuplet);
    } else if (name === 'tupletSpan') {
      // A tuplet verovio could not nest among the beams: a control event of the measure, from
      // one note to another.
      const spanStaff = attributes.staff !== undefined ? Number(attributes.staff) : null;
      const spanLayer = attributes.layer !== undefined ? Number(attributes.layer) : null;
      const tuplet = describe('tupletSpan', attributes,
        { measure: measureOrdinal, measureNumber, staff: spanStaff, layer: spanLayer });
      tuplet.startid = (attributes.startid || '').replace(/^#/, '') || null;
      tuplet.endid = (attributes.endid || '').replace(/^#/, '') || null;
      tuplets.push(tuplet);
    } else if (noteClasses.has(name) && stack[stack.length - 2] !== 'chord') {
      for (const open of openTuplets) ++open.notes;
    }
  }, (name) => {
    stack.pop();
    if (name === 'tuplet') openTuplets.pop();
    else if (name === 'staff') staff = null;
    else if (name === 'layer') layer = null;
  });
  return { tuplets, measures: measureOrdinal };
}

// For each verovio id of a tuplet the SVG holds: whether its number and its bracket are drawn.
export function drawnTuplets(svg) {
  const drawn = new Map();
  const groups = [];  // the open <g> elements: the tuplet they draw, or null
  walkTags(svg, (name, rest) => {
    if (name !== 'g') return;
    const attributes = attributesOf(rest);
    const classes = (attributes.class || '').split(/\s+/);
    let drawing = null;
    if (classes.includes('tuplet') || classes.includes('tupletSpan')) {
      drawing = drawn.get(attributes.id) || { number: false, bracket: false };
      drawn.set(attributes.id, drawing);
    } else {
      const owner = groups.findLast((group) => group !== null);
      if (owner !== undefined) {
        if (classes.includes('tupletNum')) owner.number = true;
        if (classes.includes('tupletBracket')) owner.bracket = true;
      }
    }
    groups.push(drawing);
  }, (name) => {
    if (name === 'g') groups.pop();
  });
  return drawn;
}

