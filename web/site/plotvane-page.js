// The page: opens a DXF or DWG file the user gives it (picker or drop), has
// the module read it once and draw it into a command list (zoomed, panned,
// layers hidden, another layout), and replays that list onto the canvas.
// Nothing leaves the machine: the only requests after the page has loaded
// are for the CJK face, from this site, when a drawing's texts need it.
'use strict';

(function () {
  const canvas = document.getElementById('drawing');
  const context = canvas.getContext('2d');
  const messageBox = document.getElementById('message');
  const hint = document.getElementById('hint');
  const layersBox = document.getElementById('layers');
  const tabsBox = document.getElementById('tabs');
  const nameBox = document.getElementById('name');

  let module = null;
  let session = 0;
  let fallbackList = [];
  let fallbackLoaded = false;
  let glyphWanted = false;
  let background = '#ffffff';
  let redrawQueued = null;
  const timings = { read: 0, draw: 0, replay: 0, commands: 0 };

  async function loadFont(file, fallback) {
    const response = await fetch('fonts/' + file);
    if (!response.ok) throw new Error('font ' + file + ' not found');
    const bytes = new Uint8Array(await response.arrayBuffer());
    const address = module._malloc(bytes.length);
    if (!address) throw new Error('no memory for font ' + file);
    module.HEAPU8.set(bytes, address);
    // Kept for as long as the page lives: the faces read their outlines here.
    module.plotvaneFonts.push({ file, address, size: bytes.length, fallback });
  }

  const ready = (async () => {
    module = await createPlotvane();
    module.plotvaneFonts = [];
    module.onGlyphWanted = () => { glyphWanted = true; };
    const list = await (await fetch('fonts/fonts.json')).json();
    fallbackList = list.fallback || [];
    await Promise.all(list.faces.map((file) => loadFont(file, false)));
    return module;
  })();

  function text(address) { return module.UTF8ToString(address); }

  function withText(value, call) {
    const size = module.lengthBytesUTF8(value) + 1;
    const address = module._malloc(size);
    module.stringToUTF8(value, address, size);
    try { return call(address); } finally { module._free(address); }
  }

  function showMessage(message) {
    messageBox.textContent = message;
    messageBox.hidden = !message;
  }

  function hex(value) { return '#' + (value >>> 0).toString(16).padStart(6, '0'); }

  // CSS colours by their 24-bit value, made once each.
  const colors = new Map();
  function colorOf(r, g, b) {
    const byte = (v) => Math.max(0, Math.min(255, Math.round(v * 255)));
    const key = byte(r) << 16 | byte(g) << 8 | byte(b);
    let css = colors.get(key);
    if (css === undefined) {
      css = '#' + key.toString(16).padStart(6, '0');
      colors.set(key, css);
    }
    return css;
  }

  // The command list of render/CommandBuffer.h onto the canvas: window
  // coordinates have y upwards, the canvas downwards.
  function replay() {
    const t0 = performance.now();
    const count = module._WebCommandCount(session);
    const start = module._WebCommands(session) >> 2;
    const c = module.HEAPF32.subarray(start, start + count);
    const H = canvas.height;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = background;
    context.fillRect(0, 0, canvas.width, canvas.height);
    const caps = ['butt', 'round', 'square'], joins = ['round', 'miter', 'bevel'];
    context.miterLimit = 10;  // kMiterLimit
    let color = '#000';
    let stroking = false;
    let strokeWidth = 1, strokeCap = 0, strokeJoin = 0;
    let clipped = false;
    const flush = () => {
      if (!stroking) return;
      context.lineWidth = strokeWidth;
      context.lineCap = caps[strokeCap] || 'butt';
      context.lineJoin = joins[strokeJoin] || 'round';
      context.strokeStyle = color;
      context.stroke();
      stroking = false;
    };
    // n polylines: their sizes, then their points.
    const path = (i, closed) => {
      const n = c[i++];
      let p = i + n;
      for (let k = 0; k < n; ++k) {
        const size = c[i + k];
        if (size > 0) {
          context.moveTo(c[p], H - c[p + 1]);
          for (let j = 1; j < size; ++j) context.lineTo(c[p + 2 * j], H - c[p + 2 * j + 1]);
          if (closed) context.closePath();
        }
        p += 2 * size;
      }
      return p;
    };
    let i = 0;
    while (i < count) {
      const op = c[i++];
      if (op === 1) {
        const next = colorOf(c[i], c[i + 1], c[i + 2]);
        if (next !== color) flush();
        color = next;
        i += 3;
      } else if (op === 2) {
        const closed = c[i] !== 0;
        const width = Math.max(1, c[i + 1]), cap = c[i + 2], join = c[i + 3];
        if (stroking && (width !== strokeWidth || cap !== strokeCap || join !== strokeJoin)) flush();
        if (!stroking) context.beginPath();
        stroking = true;
        strokeWidth = width;
        strokeCap = cap;
        strokeJoin = join;
        i = path(i + 4, closed);
      } else if (op === 3) {
        flush();
        const rule = c[i] === 0 ? 'evenodd' : 'nonzero';
        context.beginPath();
        i = path(i + 1, true);
        context.fillStyle = color;
        context.fill(rule);
      } else if (op === 4) {
        flush();
        const size = Math.max(1, c[i]);
        const n = c[i + 1];
        i += 2;
        context.fillStyle = color;
        for (let k = 0; k < n; ++k, i += 2) context.fillRect(c[i] - size / 2, H - c[i + 1] - size / 2, size, size);
      } else if (op === 5) {
        flush();
        if (clipped) context.restore();
        context.save();
        context.beginPath();
        i = path(i, true);
        context.clip('evenodd');
        clipped = true;
      } else if (op === 6) {
        flush();
        if (clipped) context.restore();
        clipped = false;
      } else {
        break;  // not a command this page knows
      }
    }
    flush();
    if (clipped) context.restore();
    timings.commands = count;
    timings.replay = performance.now() - t0;
  }

  function draw() {
    if (!session) return;
    const t0 = performance.now();
    const drawn = module._WebDraw(session);
    timings.draw = performance.now() - t0;
    if (!drawn) {
      showMessage(text(module._WebMessage(session)));
      context.fillStyle = background;
      context.fillRect(0, 0, canvas.width, canvas.height);
      throw new Error(text(module._WebMessage(session)));
    }
    replay();
  }

  function sizeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  }

  function fit() {
    if (!session) return;
    sizeCanvas();
    if (!module._WebFit(session, canvas.width, canvas.height)) {
      showMessage(text(module._WebMessage(session)));
      throw new Error(text(module._WebMessage(session)));
    }
    draw();
  }

  function redrawSoon() {
    if (redrawQueued) return redrawQueued;
    redrawQueued = new Promise((resolve, reject) => {
      requestAnimationFrame(() => {
        redrawQueued = null;
        try { draw(); resolve(); } catch (e) { reject(e); }
      });
    });
    return redrawQueued;
  }

  function fillLayers() {
    layersBox.textContent = '';
    const n = module._WebLayerCount(session);
    for (let i = 0; i < n; ++i) {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.addEventListener('change', () => {
        module._WebHideLayer(session, i, box.checked ? 0 : 1);
        redrawSoon().catch(() => {});
      });
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      // Drawn against the background as the drawing is (white on white is black).
      const rgb = hex(module._WebLayerColor(session, i));
      swatch.style.background = rgb === background ? (background === '#ffffff' ? '#000000' : '#ffffff') : rgb;
      const name = text(module._WebLayerName(session, i));
      label.append(box, swatch, document.createTextNode(module._WebLayerOn(session, i) ? name : name + ' (off)'));
      layersBox.append(label);
    }
  }

  function fillTabs() {
    tabsBox.textContent = '';
    const n = module._WebLayoutCount(session);
    if (n < 2) return;
    for (let i = 0; i < n; ++i) {
      const tab = document.createElement('button');
      tab.textContent = text(module._WebLayoutName(session, i));
      tab.className = i === 0 ? 'shown' : '';
      tab.addEventListener('click', () => {
        showLayout(i);
      });
      tabsBox.append(tab);
    }
  }

  function showLayout(i) {
    if (!session || !module._WebShowLayout(session, i)) return false;
    [...tabsBox.children].forEach((tab, k) => { tab.className = k === i ? 'shown' : ''; });
    fit();
    return true;
  }

  function readInto(bytes, name) {
    module.FS.writeFile('/drawing', bytes);
    try {
      return module._WebOpen ? withText('/drawing', (path) => module._WebOpen(path, /\.dwg$/i.test(name) ? 1 : 0)) : 0;
    } finally {
      module.FS.unlink('/drawing');
    }
  }

  // Opens a drawing from its bytes; resolves when it is on the canvas,
  // rejects with the library's message.
  async function open(buffer, name) {
    await ready;
    name = name || 'drawing';
    const bytes = new Uint8Array(buffer);
    if (session) module._WebClose(session);
    session = 0;
    showMessage('');
    hint.hidden = true;
    nameBox.textContent = name;
    const t0 = performance.now();
    glyphWanted = false;
    let s = readInto(bytes, name);
    // A text needs a character the loaded faces lack: fetch the fallback
    // face once and read again, so that the glyphs are built with it.
    if (s && module._WebOk(s) && glyphWanted && !fallbackLoaded && fallbackList.length) {
      fallbackLoaded = true;
      await Promise.all(fallbackList.map((file) => loadFont(file, true)));
      module._WebClose(s);
      s = readInto(bytes, name);
    }
    timings.read = performance.now() - t0;
    if (!s) {
      showMessage('out of memory');
      throw new Error('out of memory');
    }
    if (!module._WebOk(s)) {
      const message = text(module._WebMessage(s));
      module._WebClose(s);
      layersBox.textContent = '';
      tabsBox.textContent = '';
      context.fillStyle = '#ffffff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      showMessage(message);
      throw new Error(message);
    }
    session = s;
    background = hex(module._WebBackground(session));
    fillLayers();
    fillTabs();
    fit();
  }

  async function openUrl(url) {
    const target = new URL(url, location.href);
    if (target.origin !== location.origin) {
      showMessage('Only files of this site are opened: ' + url);
      throw new Error('not of this site');
    }
    const response = await fetch(target);
    if (!response.ok) {
      showMessage('Cannot fetch ' + url + ': ' + response.status);
      throw new Error('fetch failed');
    }
    const name = decodeURIComponent(target.pathname.split('/').pop());
    return open(await response.arrayBuffer(), name);
  }

  async function openFile(file) {
    try {
      await open(await file.arrayBuffer(), file.name);
    } catch (e) {
      // The message is on the page.
    }
  }

  document.getElementById('file').addEventListener('change', (event) => {
    if (event.target.files.length) openFile(event.target.files[0]);
    event.target.value = '';
  });
  document.getElementById('fit').addEventListener('click', () => { try { fit(); } catch (e) { } });
  document.getElementById('layers-button').addEventListener('click', () => { layersBox.hidden = !layersBox.hidden; });

  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  function zoom(factor, x, y) {
    if (!session) return Promise.resolve();
    const ratio = window.devicePixelRatio || 1;
    module._WebZoom(session, factor, x * ratio, y * ratio);
    return redrawSoon();
  }

  function pan(dx, dy) {
    if (!session) return Promise.resolve();
    const ratio = window.devicePixelRatio || 1;
    module._WebPan(session, dx * ratio, dy * ratio);
    return redrawSoon();
  }

  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const step = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1;
    zoom(Math.pow(1.0015, -event.deltaY * step), event.offsetX, event.offsetY).catch(() => {});
  }, { passive: false });

  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    drag = { x: event.clientX, y: event.clientY };
    canvas.setPointerCapture(event.pointerId);
    canvas.classList.add('dragging');
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!drag) return;
    const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    drag = { x: event.clientX, y: event.clientY };
    if (dx || dy) pan(dx, dy).catch(() => {});
  });
  const endDrag = () => { drag = null; canvas.classList.remove('dragging'); };
  canvas.addEventListener('pointerup', endDrag);
  canvas.addEventListener('pointercancel', endDrag);

  window.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement) return;
    if (event.key === 'f' || event.key === 'F' || event.key === 'Home') { try { fit(); } catch (e) { } }
    else if (event.key === 'l' || event.key === 'L') layersBox.hidden = !layersBox.hidden;
    else if (event.key === '+' || event.key === '=') zoom(1.25, canvas.clientWidth / 2, canvas.clientHeight / 2).catch(() => {});
    else if (event.key === '-') zoom(0.8, canvas.clientWidth / 2, canvas.clientHeight / 2).catch(() => {});
  });

  let resizeTimer = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => { try { fit(); } catch (e) { } }, 100);
  });

  // The interface for tests and pages that embed this one.
  window.plotvane = {
    ready,
    open,
    openUrl,
    fit: () => { fit(); return Promise.resolve(); },
    zoom,
    pan,
    showLayout,
    layers: () => [...layersBox.querySelectorAll('label')].map((l) => l.textContent),
    hideLayer: (i, hide) => { module._WebHideLayer(session, i, hide ? 1 : 0); return redrawSoon(); },
    layouts: () => [...tabsBox.children].map((t) => t.textContent),
    message: () => (messageBox.hidden ? '' : messageBox.textContent),
    timings,
  };

  const file = new URLSearchParams(location.search).get('file');
  if (file) openUrl(file).catch(() => {});
})();
