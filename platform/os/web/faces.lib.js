// The browser's own font engine for the face source (face_source.cpp): glyphs drawn on a
// 2D canvas in the families the page loaded with the FontFace API, read back as coverage.
//
// Sizes and metrics must come out as the other builds compute them, from the fonts' own
// tables (head, hhea, OS/2, post): the canvas reports no average width, underline or
// strike-out, nor which characters a face lacks (cmap). So before main runs the module
// also reads fonts/fonts.json and the font files (the page has just fetched them, the
// browser's cache answers) and keeps those few table values. Where that fails, the
// canvas' measurements stand in.
//
// Under node (the scenario runner) there is no canvas: no faces at all, quietly.
mergeInto(LibraryManager.library, {
  $WuzzelFaces__postset: 'WuzzelFaces.start();',
  $WuzzelFaces: {
    tables: {},      // CSS family -> the table values, in font units
    files: {},       // CSS family -> its file name in fonts/
    faces: [],       // id -> {family, tables}
    ids: {},         // CSS family -> id
    canvas: null,
    ctx: null,
    noCanvas: false,
    font: '',        // the context's font string, set only when it changes
    last: null,      // the last glyph's coverage, for wuzzel_face_take

    browser: function() {
      return typeof document !== 'undefined' ||
             (typeof WorkerGlobalScope !== 'undefined' && typeof self !== 'undefined');
    },

    start: function() {
      if (!WuzzelFaces.browser() || typeof fetch !== 'function') return;
      var base = typeof document !== 'undefined' ? document.baseURI : self.location.href;
      // A server that never answers must not keep the game from starting: after a while
      // it starts with the canvas' measurements, and late answers are not taken (a size
      // must not change its metrics once texts were laid out with it).
      var settled = false;
      var done = function() {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        removeRunDependency('wuzzel-faces');
      };
      var timer = setTimeout(done, 15000);
      addRunDependency('wuzzel-faces');
      var tableOf = function(entry) {
        if (!entry || typeof entry.family !== 'string' || typeof entry.file !== 'string')
          return Promise.resolve();
        WuzzelFaces.files[entry.family] = entry.file;
        // The page has just loaded the same URL into a FontFace: the cache answers.
        var url = new URL('fonts/' + encodeURIComponent(entry.file), base).href;
        return fetch(url, {cache: 'force-cache'})
            .then(function(r) { return r.ok ? r.arrayBuffer() : null; })
            .then(function(buffer) {
              var t = buffer && WuzzelFaces.parse(buffer);
              if (t && !settled) WuzzelFaces.tables[entry.family] = t;
            }, function() {});
      };
      fetch(new URL('fonts/fonts.json', base).href)
          .then(function(r) { return r.ok ? r.json() : []; })
          .then(function(list) {
            return Array.isArray(list) ? Promise.all(list.map(tableOf)) : null;
          })
          .then(done, done);
    },

    // The few values of an OpenType file's tables the metrics are made of; null for a
    // file that is not one.
    parse: function(buffer) {
      try {
        var v = new DataView(buffer);
        var n = v.getUint16(4), at = {};
        for (var i = 0; i < n; ++i) {
          var r = 12 + 16 * i;
          var tag = String.fromCharCode(v.getUint8(r), v.getUint8(r + 1), v.getUint8(r + 2),
                                        v.getUint8(r + 3));
          at[tag] = v.getUint32(r + 8);
        }
        if (at.head === undefined || at.hhea === undefined) return null;
        var t = {
          upem: v.getUint16(at.head + 18) || 1000,
          ascent: v.getInt16(at.hhea + 4),
          descent: -v.getInt16(at.hhea + 6),
          avg: 0, weight: 400, italic: 0,
          underlinePos: 0, underlineSize: 0, strikePos: 0, strikeSize: 0
        };
        // FreeType's underline position is the line's centre; the post table has its top.
        if (at.post !== undefined) {
          var size = v.getInt16(at.post + 10);
          t.underlinePos = v.getInt16(at.post + 8) - (size >> 1);
          t.underlineSize = size;
        }
        t.strikePos = Math.trunc(t.upem * 26 / 100);
        t.strikeSize = t.underlineSize;
        if (at['OS/2'] !== undefined) {
          var o = at['OS/2'];
          t.avg = v.getInt16(o + 2);
          t.weight = v.getUint16(o + 4);
          t.italic = v.getUint16(o + 62) & 1;
          var ss = v.getInt16(o + 26);
          if (ss > 0) {  // the table gives the top of the stroke
            t.strikePos = v.getInt16(o + 28) - Math.trunc(ss / 2);
            t.strikeSize = ss;
          }
          var wa = v.getUint16(o + 74), wd = v.getUint16(o + 76);
          if (wa || wd) {
            t.ascent = wa;
            t.descent = wd;
          }
        }
        if (at.cmap !== undefined) t.cmap = WuzzelFaces.charMap(v, at.cmap);
        if (t.underlineSize <= 0) t.underlineSize = Math.trunc(t.upem / 20);
        if (t.strikeSize <= 0) t.strikeSize = t.underlineSize;
        return t;
      } catch (e) {
        return null;
      }
    },

    // The cmap's Unicode subtable as a lookup: code point -> has the face a glyph for it.
    // Only its own bytes are kept (a copy), not the whole file. null where the table has
    // no subtable we read: every character is then taken as there.
    charMap: function(v, cmap) {
      var best = -1, bestFormat = 0;
      var n = v.getUint16(cmap + 2);
      for (var i = 0; i < n; ++i) {
        var r = cmap + 4 + 8 * i;
        var platform = v.getUint16(r), encoding = v.getUint16(r + 2);
        var at = cmap + v.getUint32(r + 4), format = v.getUint16(at);
        var unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
        if (unicode && (format === 12 || (format === 4 && bestFormat !== 12))) {
          best = at;
          bestFormat = format;
        }
      }
      if (best < 0) return null;
      var length = bestFormat === 12 ? v.getUint32(best + 4) : v.getUint16(best + 2);
      var m = new DataView(v.buffer.slice(v.byteOffset + best, v.byteOffset + best + length));
      var known = {};
      if (bestFormat === 12) {
        var groups = m.getUint32(12);
        return function(cp) {
          for (var g = 0; g < groups; ++g) {
            var at = 16 + 12 * g;
            if (cp >= m.getUint32(at) && cp <= m.getUint32(at + 4))
              return m.getUint32(at + 8) + cp - m.getUint32(at) !== 0;
          }
          return false;
        };
      }
      var segs = m.getUint16(6) >> 1;
      var ends = 14, starts = 16 + 2 * segs, deltas = starts + 2 * segs;
      var offsets = deltas + 2 * segs;
      return function(cp) {
        if (cp > 0xFFFF) return false;
        if (known[cp] !== undefined) return known[cp];
        var glyph = 0;
        for (var s = 0; s < segs; ++s) {
          if (m.getUint16(ends + 2 * s) < cp) continue;
          var start = m.getUint16(starts + 2 * s);
          if (start > cp) break;
          var delta = m.getUint16(deltas + 2 * s), ro = m.getUint16(offsets + 2 * s);
          if (ro === 0) {
            glyph = (cp + delta) & 0xFFFF;
          } else {
            var at = offsets + 2 * s + ro + 2 * (cp - start);
            glyph = at + 2 <= m.byteLength ? m.getUint16(at) : 0;
            if (glyph !== 0) glyph = (glyph + delta) & 0xFFFF;
          }
          break;
        }
        return (known[cp] = glyph !== 0);
      };
    },

    context: function() {
      if (WuzzelFaces.ctx || WuzzelFaces.noCanvas) return WuzzelFaces.ctx;
      WuzzelFaces.noCanvas = true;
      if (!WuzzelFaces.browser()) return null;
      // An OffscreenCanvas where the browser has one with a 2D context (it needs no
      // document), otherwise a canvas element that is never shown.
      var makers = [
        function() { return new OffscreenCanvas(128, 128); },
        function() { return document.createElement('canvas'); }
      ];
      for (var i = 0; i < makers.length && !WuzzelFaces.ctx; ++i) {
        try {
          var c = makers[i]();
          c.width = 128;
          c.height = 128;
          var ctx = c.getContext('2d', {willReadFrequently: true});
          if (ctx && typeof ctx.measureText === 'function') {
            WuzzelFaces.canvas = c;
            WuzzelFaces.ctx = ctx;
            WuzzelFaces.noCanvas = false;
          }
        } catch (e) {
        }
      }
      return WuzzelFaces.ctx;
    },

    // Is a face of the family loaded (the canvas would silently draw another one)?
    loaded: function(family) {
      var set = typeof document !== 'undefined' ? document.fonts
                : typeof self !== 'undefined' ? self.fonts : null;
      if (!set || typeof set.forEach !== 'function') return false;
      var found = false;
      set.forEach(function(f) {
        if (f.status === 'loaded' && f.family.replace(/^["']|["']$/g, '') === family)
          found = true;
      });
      return found;
    },

    setFont: function(ctx, font) {
      if (WuzzelFaces.font !== font) {
        ctx.font = font;
        WuzzelFaces.font = font;
      }
    },

    // The canvas' own measurements where the tables could not be read, in units of 1000.
    measured: function(family) {
      var ctx = WuzzelFaces.ctx;
      WuzzelFaces.setFont(ctx, '1000px "' + family + '"');
      var m = ctx.measureText('x');
      var sum = 0, letters = 'abcdefghijklmnopqrstuvwxyz ';
      for (var i = 0; i < letters.length; ++i) sum += ctx.measureText(letters[i]).width;
      return {
        upem: 1000,
        ascent: Math.round(m.fontBoundingBoxAscent || 900),
        descent: Math.round(m.fontBoundingBoxDescent || 250),
        avg: Math.round(sum / letters.length),
        weight: /bold/i.test(family) ? 700 : 400, italic: 0,
        underlinePos: -100, underlineSize: 50, strikePos: 260, strikeSize: 50
      };
    },

    ensureSize: function(w, h) {
      var c = WuzzelFaces.canvas;
      if (c.width >= w && c.height >= h) return;
      c.width = Math.max(c.width, w);
      c.height = Math.max(c.height, h);
      WuzzelFaces.font = '';  // a resized canvas forgets its state
    }
  },

  // The face id of a loaded family; -1 where there is none (or no canvas at all).
  wuzzel_face_find__deps: ['$WuzzelFaces'],
  wuzzel_face_find: function(familyPtr) {
    try {
      var family = UTF8ToString(familyPtr);
      if (WuzzelFaces.ids[family] !== undefined) return WuzzelFaces.ids[family];
      if (!WuzzelFaces.context() || !WuzzelFaces.loaded(family)) return -1;
      var t = WuzzelFaces.tables[family] || WuzzelFaces.measured(family);
      var id = WuzzelFaces.faces.length;
      WuzzelFaces.faces.push({family: family, tables: t});
      WuzzelFaces.ids[family] = id;
      return id;
    } catch (e) {
      return -1;
    }
  },

  // The face's table values: upem, ascent, descent, average width, weight, italic,
  // underline position and size, strike-out position and size (11 ints at out, the
  // last one 1 when they came from the font's tables).
  wuzzel_face_metrics__deps: ['$WuzzelFaces'],
  wuzzel_face_metrics: function(id, out) {
    var f = WuzzelFaces.faces[id];
    var t = f.tables;
    var values = [t.upem, t.ascent, t.descent, t.avg, t.weight, t.italic, t.underlinePos,
                  t.underlineSize, t.strikePos, t.strikeSize,
                  WuzzelFaces.tables[f.family] ? 1 : 0];
    for (var i = 0; i < values.length; ++i) HEAP32[(out >> 2) + i] = values[i];
  },

  // The file a family was loaded from (fonts.json's), as UTF-8 into buf; its length.
  wuzzel_face_file__deps: ['$WuzzelFaces'],
  wuzzel_face_file: function(id, buf, cap) {
    var f = WuzzelFaces.faces[id];
    var name = (f && WuzzelFaces.files[f.family]) || '';
    return stringToUTF8(name, buf, cap);
  },

  // Draws one character at ppem pixels, scaled horizontally by sx and slanted by shear
  // (x grows by shear per pixel above the baseline), emboldened by `bold` pixels to the
  // right. box gets left, top (above the baseline), width, rows and the advance; the
  // coverage (rows of width bytes) waits for wuzzel_face_take. Returns width * rows.
  wuzzel_face_glyph__deps: ['$WuzzelFaces'],
  wuzzel_face_glyph: function(id, ppem, sx, shear, bold, cp, box) {
    var out = [0, 0, 0, 0, 0];
    var bytes = 0;
    WuzzelFaces.last = null;
    try {
      var f = WuzzelFaces.faces[id];
      var ctx = WuzzelFaces.ctx;
      // The browser draws a soft hyphen only where it breaks a line; GDI always draws it,
      // and the bundled faces give it the hyphen's glyph.
      var ch = cp === 0xAD ? '-' : String.fromCodePoint(cp);
      // A character the face lacks: its own "missing" glyph, as the other builds draw
      // it, not a glyph of whatever other font the browser would find for it. Fonts
      // leave the last private-use code point unmapped, and for a character no font has
      // the browser draws the face's own first glyph.
      if (cp >= 0x20 && cp !== 0x7F && f.tables.cmap && !f.tables.cmap(cp))
        ch = String.fromCodePoint(0x10FFFD);
      WuzzelFaces.setFont(ctx, ppem + 'px "' + f.family + '"');
      var m = ctx.measureText(ch);
      // Whole pixels at the face's own size first, as a hinted font advances, then scaled.
      out[4] = Math.round(sx * Math.round(m.width)) + (bold > 0 ? 1 : 0);
      var l = -m.actualBoundingBoxLeft, r = m.actualBoundingBoxRight;
      var a = m.actualBoundingBoxAscent, d = m.actualBoundingBoxDescent;
      if (r > l && a + d > 0) {
        // The transformed box with room for anti-aliasing on every side.
        var xs = [sx * l + shear * a, sx * l - shear * d, sx * r + shear * a, sx * r - shear * d];
        var margin = 3;
        var x0 = Math.floor(Math.min.apply(null, xs)) - margin;
        var x1 = Math.ceil(Math.max.apply(null, xs) + bold) + margin;
        var y0 = Math.floor(-a) - margin, y1 = Math.ceil(d) + margin;
        var w = x1 - x0, h = y1 - y0;
        WuzzelFaces.ensureSize(w, h);
        WuzzelFaces.setFont(ctx, ppem + 'px "' + f.family + '"');
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, w, h);
        ctx.fillStyle = '#fff';
        ctx.textAlign = 'left';
        ctx.textBaseline = 'alphabetic';
        ctx.setTransform(sx, 0, -shear, 1, -x0, -y0);
        ctx.fillText(ch, 0, 0);
        if (bold > 0) {
          ctx.setTransform(sx, 0, -shear, 1, -x0 + bold, -y0);
          ctx.fillText(ch, 0, 0);
        }
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        var px = ctx.getImageData(0, 0, w, h).data;
        var bx0 = w, by0 = h, bx1 = -1, by1 = -1;
        for (var y = 0; y < h; ++y)
          for (var x = 0; x < w; ++x)
            if (px[(y * w + x) * 4 + 3]) {
              if (x < bx0) bx0 = x;
              if (x > bx1) bx1 = x;
              if (y < by0) by0 = y;
              if (y > by1) by1 = y;
            }
        if (bx1 >= 0) {
          var gw = bx1 - bx0 + 1, gh = by1 - by0 + 1;
          var cov = new Uint8Array(gw * gh);
          for (var yy = 0; yy < gh; ++yy)
            for (var xx = 0; xx < gw; ++xx)
              cov[yy * gw + xx] = px[((by0 + yy) * w + bx0 + xx) * 4 + 3];
          out[0] = bx0 + x0;
          out[1] = -y0 - by0;
          out[2] = gw;
          out[3] = gh;
          WuzzelFaces.last = cov;
          bytes = cov.length;
        }
      }
    } catch (e) {
      bytes = 0;
      WuzzelFaces.last = null;
      out = [0, 0, 0, 0, out[4]];
    }
    for (var i = 0; i < 5; ++i) HEAP32[(box >> 2) + i] = out[i];
    return bytes;
  },

  wuzzel_face_take__deps: ['$WuzzelFaces'],
  wuzzel_face_take: function(buf) {
    if (WuzzelFaces.last) HEAPU8.set(WuzzelFaces.last, buf);
    WuzzelFaces.last = null;
  }
});
