// The explorer's page: the scene is the whole state, kept in the URL; every image comes from
// the server's /api/render, a coarse preview first and then the full image.
'use strict';

const $ = (id) => document.getElementById(id);
const client = Math.random().toString(36).slice(2);
const explorer = { scene: null, lastPng: null, fullRenders: 0, libraries: [], palettes: [] };
window.explorer = explorer;

let seq = 0;
let inFlight = null;       // the AbortController of the running view's requests
let wheelCommitAt = 0;     // wheel zooms within a moment of each other share one history entry

function status(text) { $('status').textContent = text; }

async function api(path, options = {}) {
  const res = await fetch(path, options);
  if (!res.ok) {
    let body = {};
    try { body = await res.json(); } catch (e) { body = { error: res.statusText }; }
    const error = new Error(body.error || res.statusText);
    error.status = res.status;
    error.field = body.field;
    throw error;
  }
  return res;
}

// ---- the scene in the URL ----

function sceneFromUrl() {
  const hash = location.hash.slice(1);
  if (!hash.startsWith('scene=')) return null;
  try { return JSON.parse(decodeURIComponent(hash.slice(6))); } catch (e) { return null; }
}

function urlOf(scene) { return '#scene=' + encodeURIComponent(JSON.stringify(scene)); }

// A changed scene: a new history entry (or the current one replaced), the controls, a render.
function commit(scene, replace = false) {
  explorer.scene = scene;
  if (replace) history.replaceState(null, '', urlOf(scene));
  else history.pushState(null, '', urlOf(scene));
  showScene();
  renderView();
}

// ---- the view ----

function imageSize() {
  const stage = $('stage');
  return [Math.max(16, Math.floor(stage.clientWidth)), Math.max(16, Math.floor(stage.clientHeight))];
}

function step(scene) { return scene.viewWidth / scene.size[0]; }

// The plane point under an offset into the image, as the renderer places pixel centres.
function planePoint(scene, px, py) {
  const s = step(scene);
  return [scene.center[0] + (px - scene.size[0] / 2) * s, scene.center[1] - (py - scene.size[1] / 2) * s];
}

function withView(scene, center, viewWidth) {
  return Object.assign({}, scene, { center, viewWidth });
}

function showScene() {
  const s = explorer.scene;
  $('center-x').value = s.center[0];
  $('center-y').value = s.center[1];
  $('view-width').value = s.viewWidth;
  const zoom = 3 / s.viewWidth;
  $('depth').textContent = zoom.toPrecision(3) + '× (2^' + Math.log2(zoom).toFixed(1) + ')';
  $('maxiter').value = s.maxiter;
  $('bailout').value = s.bailout;
  $('palette').value = s.palette;
  $('source').value = s.colorSource;
  $('julia').checked = s.julia !== null;
  selectEntry('formula', s.formula);
  selectEntry('coloring', s.coloring);
  $('command').value = commandOf(s);
}

async function renderInto(scene, width, height, preview, signal, mySeq) {
  const query = `width=${width}&height=${height}&client=${client}&seq=${mySeq}` + (preview ? '&preview=1' : '');
  const res = await api('/api/render?' + query, { method: 'POST', body: JSON.stringify(scene), signal });
  return { blob: await res.blob(), flat: res.headers.get('X-Flat-Reason'), blocks: res.headers.get('X-Blocks-Warning') };
}

async function renderView() {
  if (inFlight) inFlight.abort();
  const controller = new AbortController();
  inFlight = controller;
  const mySeq = ++seq;
  const [w, h] = imageSize();
  const scene = Object.assign({}, explorer.scene, { size: [w, h] });
  explorer.scene.size = [w, h];
  $('command').value = commandOf(explorer.scene);
  const image = $('image');
  const started = performance.now();
  try {
    status('preview…');
    const preview = await renderInto(scene, w, h, true, controller.signal, mySeq);
    if (mySeq !== seq) return;
    image.src = URL.createObjectURL(preview.blob);
    image.dataset.state = 'preview';
    status('preview in ' + Math.round(performance.now() - started) + ' ms; rendering…');
    const full = await renderInto(scene, w, h, false, controller.signal, mySeq);
    if (mySeq !== seq) return;
    image.src = URL.createObjectURL(full.blob);
    image.style.transform = '';
    explorer.lastPng = full.blob;
    explorer.fullRenders++;
    image.dataset.state = 'full';
    image.dataset.renders = String(explorer.fullRenders);
    status('rendered in ' + Math.round(performance.now() - started) + ' ms' + (full.flat ? '. ' + full.flat : ''));
    // The server says when doubles no longer resolve the view, and the width that they do.
    $('deep-warning').textContent = full.blocks ? full.blocks[0].toUpperCase() + full.blocks.slice(1) : '';
    $('deep-warning').hidden = !full.blocks;
  } catch (e) {
    if (e.name === 'AbortError' || e.status === 409) return;
    status('error: ' + e.message);
  }
  drawOrbit(null);
}

// ---- pointer: click zooms, drag pans, the wheel zooms about the cursor ----

let press = null;

function offsetIn(event) {
  const r = $('image').getBoundingClientRect();
  return [event.clientX - r.left, event.clientY - r.top];
}

$('stage').addEventListener('mousedown', (e) => {
  if (e.button !== 0) return;
  press = { x: e.clientX, y: e.clientY, dragging: false };
  e.preventDefault();
});

window.addEventListener('mousemove', (e) => {
  if (press) {
    const dx = e.clientX - press.x, dy = e.clientY - press.y;
    if (Math.abs(dx) + Math.abs(dy) > 4) press.dragging = true;
    if (press.dragging) $('image').style.transform = `translate(${dx}px, ${dy}px)`;
    return;
  }
  if ($('orbit').checked && e.target === $('image')) requestOrbit(offsetIn(e));
});

window.addEventListener('mouseup', (e) => {
  if (!press) return;
  const p = press;
  press = null;
  const s = explorer.scene;
  if (p.dragging) {
    const k = step(s);
    commit(withView(s, [s.center[0] - (e.clientX - p.x) * k, s.center[1] + (e.clientY - p.y) * k], s.viewWidth));
    return;
  }
  if (e.target !== $('image')) return;
  const point = planePoint(s, ...offsetIn(e));
  if ($('click-mode').value === 'julia') {
    commit(Object.assign({}, s, { julia: point, z0: [0, 0], center: [0, 0], viewWidth: 4 }));
    return;
  }
  commit(withView(s, point, e.shiftKey ? s.viewWidth * 2 : s.viewWidth / 2));
});

$('stage').addEventListener('wheel', (e) => {
  e.preventDefault();
  const s = explorer.scene;
  const p = planePoint(s, ...offsetIn(e));
  const f = e.deltaY < 0 ? 0.8 : 1.25;
  const now = performance.now();
  commit(withView(s, [p[0] + (s.center[0] - p[0]) * f, p[1] + (s.center[1] - p[1]) * f], s.viewWidth * f), now - wheelCommitAt < 500);
  wheelCommitAt = now;
}, { passive: false });

$('zoom-out').onclick = () => { const s = explorer.scene; commit(withView(s, s.center, s.viewWidth * 2)); };
$('back').onclick = () => history.back();
$('forward').onclick = () => history.forward();
window.addEventListener('popstate', () => {
  const s = sceneFromUrl();
  if (s) { explorer.scene = s; showScene(); renderView(); }
});

// ---- typed fields ----

function numberField(id, apply) {
  $(id).addEventListener('change', () => {
    const v = Number($(id).value.trim());
    if ($(id).value.trim() === '' || !Number.isFinite(v)) { status($(id).previousSibling.textContent.trim() + ': not a number'); showScene(); return; }
    const s = Object.assign({}, explorer.scene);
    if (apply(s, v) === false) { showScene(); return; }
    commit(s);
  });
}
numberField('center-x', (s, v) => { s.center = [v, s.center[1]]; });
numberField('center-y', (s, v) => { s.center = [s.center[0], v]; });
numberField('view-width', (s, v) => { if (!(v > 0)) return false; s.viewWidth = v; });
numberField('maxiter', (s, v) => { if (!Number.isInteger(v) || v < 1) return false; s.maxiter = v; });
numberField('bailout', (s, v) => { s.bailout = v; });
// A palette's scene keys replace the old palette's: a shipped one brings its colours along.
$('palette').onchange = () => {
  const chosen = explorer.palettes.find((p) => p.name === $('palette').value);
  const s = Object.assign({}, explorer.scene);
  delete s.paletteStops;
  delete s.paletteSegments;
  commit(Object.assign(s, chosen.scene));
};
$('source').onchange = () => commit(Object.assign({}, explorer.scene, { colorSource: $('source').value }));
let beforeJulia = null;
$('julia').onchange = () => {
  const s = explorer.scene;
  if ($('julia').checked) {
    beforeJulia = { center: s.center, viewWidth: s.viewWidth };
    commit(Object.assign({}, s, { julia: s.center, z0: [0, 0], center: [0, 0], viewWidth: 4 }));
  } else {
    commit(Object.assign({}, s, { julia: null }, beforeJulia || {}));
  }
};

// ---- the catalogue ----

function entryKey(lib, index) { return lib + ':' + index; }

function fillCatalogue() {
  for (const kind of ['formula', 'coloring']) {
    const select = $(kind);
    select.innerHTML = '';
    for (const lib of explorer.libraries.filter((l) => l.kind === kind)) {
      const group = document.createElement('optgroup');
      group.label = lib.name;
      for (const entry of lib.entries) {
        const option = document.createElement('option');
        option.value = entryKey(lib.name, entry.index);
        option.textContent = entry.index + ': ' + entry.name + (entry.hasDialog ? ' …' : '');
        group.appendChild(option);
      }
      select.appendChild(group);
    }
    select.onchange = () => pick();
  }
}

function entryOf(key) {
  const [lib, index] = key.split(':');
  const l = explorer.libraries.find((x) => x.name === lib);
  return l && l.entries[Number(index)];
}

function selectEntry(kind, key) {
  $(kind).value = key;
  const entry = entryOf(key);
  $(kind + '-about').textContent = entry ? entry.description : '';
  if (kind === 'coloring') $('open-dialog').disabled = !(entry && entry.hasDialog);
}

// A pick starts from the presets of the formula and the coloring.
async function pick() {
  const query = `formula=${encodeURIComponent($('formula').value)}&coloring=${encodeURIComponent($('coloring').value)}`;
  try {
    const scene = await (await api('/api/preset?' + query)).json();
    commit(scene);
  } catch (e) { status('error: ' + e.message); }
}

// ---- the coloring's dialog as a form ----

const recordKeys = ['width', 'magnify', 'param2', 'param3', 'modeCode', 'intParam'];
let dialogFields = [];

function labelName(label) { return label.trim().replace(/:$/, '').trim(); }

async function openDialog() {
  const s = explorer.scene;
  const query = 'coloring=' + encodeURIComponent(s.coloring) + recordKeys.map((k) => `&${k}=${encodeURIComponent(s[k])}`).join('');
  let shown;
  try { shown = await (await api('/api/dialog?' + query)).json(); } catch (e) { status('error: ' + e.message); return; }
  dialogFields = shown.fields;
  $('dialog-caption').textContent = shown.caption;
  $('dialog-error').textContent = '';
  const box = $('dialog-fields');
  box.innerHTML = '';
  dialogFields.forEach((f, i) => {
    const row = document.createElement('div');
    row.className = 'field';
    row.dataset.label = labelName(f.label);
    const label = document.createElement('label');
    label.textContent = f.label + ' ';
    let input;
    if (f.kind === 'combo') {
      input = document.createElement('select');
      f.choices.forEach((c, k) => { const o = document.createElement('option'); o.value = String(k); o.textContent = c; input.appendChild(o); });
    } else {
      input = document.createElement('input');
      input.type = 'text';
      if (f.limit > 0) input.maxLength = f.limit;
    }
    input.id = 'field-' + i;
    label.appendChild(input);
    row.appendChild(label);
    const hint = document.createElement('div');
    hint.className = 'hint';
    hint.textContent = f.hint;
    const refusal = document.createElement('div');
    refusal.className = 'refusal';
    row.appendChild(hint);
    row.appendChild(refusal);
    box.appendChild(row);
  });
  setFieldTexts(dialogFields.map((f) => f.value));
  $('dialog').showModal();
}

function setFieldTexts(texts) {
  dialogFields.forEach((f, i) => {
    const input = $('field-' + i);
    if (f.kind === 'combo') input.value = String(Math.max(0, f.choices.indexOf(texts[i])));
    else input.value = texts[i];
  });
}

function clearRefusals() {
  for (const row of $('dialog-fields').children) { row.classList.remove('refused'); row.querySelector('.refusal').textContent = ''; }
  $('dialog-error').textContent = '';
}

async function pressOk() {
  clearRefusals();
  const typed = {};
  // A number as its plain decimal: the dialog shows ".1" where typed settings take 0.1.
  const plain = (text) => (/^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/.test(text) ? String(Number(text)) : text);
  dialogFields.forEach((f, i) => { typed[labelName(f.label)] = f.kind === 'combo' ? $('field-' + i).value : plain($('field-' + i).value); });
  try {
    const res = await api('/api/dialog?coloring=' + encodeURIComponent(explorer.scene.coloring),
      { method: 'POST', body: JSON.stringify(typed) });
    const values = await res.json();
    const s = Object.assign({}, explorer.scene, values);
    s.settings = Object.entries(typed).map(([label, text]) => label + '=' + text);
    $('dialog').close();
    commit(s);
  } catch (e) {
    const row = [...$('dialog-fields').children].find((r) => e.field && r.dataset.label.toLowerCase() === labelName(e.field).toLowerCase());
    if (row) { row.classList.add('refused'); row.querySelector('.refusal').textContent = e.message; }
    else $('dialog-error').textContent = e.message;
  }
}

$('open-dialog').onclick = openDialog;
$('dialog-default').onclick = () => { clearRefusals(); setFieldTexts(dialogFields.map((f) => f.default)); };
$('dialog-ok').onclick = pressOk;
$('dialog-cancel').onclick = () => $('dialog').close();

// ---- the orbit under the cursor ----

let orbitBusy = false, orbitNext = null;

async function requestOrbit(at) {
  orbitNext = at;
  if (orbitBusy) return;
  orbitBusy = true;
  while (orbitNext) {
    const [px, py] = orbitNext;
    orbitNext = null;
    const s = explorer.scene;
    const x = Math.min(s.size[0] - 1, Math.max(0, Math.floor(px))), y = Math.min(s.size[1] - 1, Math.max(0, Math.floor(py)));
    try {
      const res = await api(`/api/orbit?width=${s.size[0]}&height=${s.size[1]}&x=${x}&y=${y}`, { method: 'POST', body: JSON.stringify(s) });
      drawOrbit(await res.json());
    } catch (e) { status('orbit: ' + e.message); }
  }
  orbitBusy = false;
}

function drawOrbit(orbit) {
  const canvas = $('overlay'), s = explorer.scene;
  canvas.width = s.size[0];
  canvas.height = s.size[1];
  const g = canvas.getContext('2d');
  g.clearRect(0, 0, canvas.width, canvas.height);
  if (!orbit || !$('orbit').checked) return;
  const k = 1 / step(s);
  const toPixel = ([x, y]) => [(x - s.center[0]) * k + s.size[0] / 2, s.size[1] / 2 - (y - s.center[1]) * k];
  g.strokeStyle = 'rgba(255,255,255,0.85)';
  g.fillStyle = '#7fd4ff';
  g.beginPath();
  orbit.points.forEach((p, i) => { const [x, y] = toPixel(p); if (i) g.lineTo(x, y); else g.moveTo(x, y); });
  g.stroke();
  for (const p of orbit.points) { const [x, y] = toPixel(p); g.fillRect(x - 1.5, y - 1.5, 3, 3); }
  status(`orbit: ${orbit.iterations} iterations, ${orbit.escaped ? 'escaped' : 'did not escape'}`);
}
$('orbit').onchange = () => drawOrbit(null);

// ---- keeping: the scene, a large render, the command ----

// The fhost render line that makes the image shown: every field explicit, no preset.
function commandOf(s) {
  const pair = (p) => p[0] + ',' + p[1];
  const parts = ['fhost', 'render', '--no-preset', '--formula=' + s.formula, '--coloring=' + s.coloring,
    '--size=' + s.size[0] + 'x' + s.size[1], '--center=' + pair(s.center), '--view-width=' + s.viewWidth];
  if (s.julia) parts.push('--julia=' + pair(s.julia));
  else parts.push('--z0=' + pair(s.z0));
  const options = [['maxiter', 'maxiter'], ['bailout', 'bailout'], ['width', 'width'], ['magnify', 'magnify'], ['param2', 'param2'],
    ['param3', 'param3'], ['mode-code', 'modeCode'], ['int-param', 'intParam'], ['algebra', 'algebra'],
    ['derivative-offset', 'derivativeOffset'], ['palette', 'palette'], ['color-source', 'colorSource'], ['map', 'map'],
    ['density', 'density'], ['offset', 'offset'], ['cycle', 'cycle'], ['inside', 'inside'], ['gamma', 'gamma'],
    ['brightness', 'brightness'], ['aa', 'aa']];
  for (const [option, key] of options) parts.push('--' + option + '=' + s[key]);
  parts.push('--z34=' + pair(s.z34), '--c34=' + pair(s.c34), '-o', 'explorer.png');
  return parts.map((p) => (/^[\w@%+=:,./#-]+$/.test(p) ? p : "'" + p.replace(/'/g, "'\\''") + "'")).join(' ');
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

$('save-scene').onclick = () => download(new Blob([JSON.stringify(explorer.scene, null, 2)], { type: 'application/json' }), 'scene.json');
$('render-large').onclick = async () => {
  const [w, h] = $('large-size').value.split('x').map(Number);
  const scene = Object.assign({}, explorer.scene, { size: [w, h], aa: Number($('large-aa').value) });
  status(`rendering ${w}x${h} with --aa ${scene.aa}…`);
  try {
    const res = await api(`/api/render?width=${w}&height=${h}&client=${client}-large`, { method: 'POST', body: JSON.stringify(scene) });
    download(await res.blob(), 'explorer.png');
    status(`${w}x${h} rendered; the PNG carries its scene`);
  } catch (e) { status('error: ' + e.message); }
};
$('copy-command').onclick = async () => {
  $('command').value = commandOf(explorer.scene);
  $('command').select();
  try { await navigator.clipboard.writeText($('command').value); status('command copied'); } catch (e) { status('command selected: copy it with Ctrl+C'); }
};

// ---- start: the libraries, then the scene of the URL or the plainest pair's presets ----

(async () => {
  try {
    explorer.libraries = await (await api('/api/libraries')).json();
    explorer.palettes = await (await api('/api/palettes')).json();
    for (const p of explorer.palettes) $('palette').append(new Option(p.name, p.name));
    fillCatalogue();
    const s = sceneFromUrl();
    if (s) { explorer.scene = s; showScene(); renderView(); return; }
    const scene = await (await api('/api/preset?formula=newtonforms:0&coloring=stalkset:1')).json();
    commit(scene, true);
  } catch (e) { status('error: ' + e.message); }
})();
window.addEventListener('resize', () => { if (explorer.scene) renderView(); });
