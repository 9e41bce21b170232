// The page's side of the browser's window backend (window_backend.cpp): the canvas the
// form is drawn into, the page's keyboard, mouse and touch listeners, the waits, the
// sound and the notice box. Each module instance has its own; the page stops an old one
// (Module.wuzzelWindow.stop()) before it starts another in the same canvas.
//
// The form's place on the "screen" is kept as the program set it: the canvas stands
// centred in the page and moves by as much as the program moves its window from where
// it opened (the title bar's drag), so the cursor the program reads stays where the
// pointer is. A new size of the page centres it again.

mergeInto(LibraryManager.library, {
  $WZ__postset: 'WZ.setUp(Module);',
  $WZ__deps: ['$Asyncify'],
  $WZ: {
    // The events' numbers of TBackendEvent::TKind and the keys of TWindowKey.
    kind: {MouseDown: 1, MouseUp: 2, TextInput: 3, Backspace: 4, Expose: 5, Minimized: 7,
           Restored: 8, Moved: 9, Wheel: 11, KeyPress: 12},
    VK: {RETURN: 0x0D, ESCAPE: 0x1B, PRIOR: 0x21, NEXT: 0x22, LEFT: 0x25, UP: 0x26,
         RIGHT: 0x27, DOWN: 0x28, F12: 0x7B, P: 0x50},

    setUp: function(Module) {
      var w = {
        Module: Module,
        opened: false,
        stopped: false,
        events: [],
        keys: {},          // vk -> {down, unread}: a press counts until it was read once
        serial: 1,         // counts the changes of the keys, the cursor and the focus
        clientX: -1e6, clientY: -1e6,  // the pointer, in the page's pixels
        winX: 0, winY: 0, originX: 0, originY: 0, width: 0, height: 0,
        minimized: false,
        textInput: false,
        reportKeys: false,
        keyPresses: [],
        wheelRest: 0,
        clockBase: performance.now(),
        hiddenSince: document.hidden ? performance.now() : -1,
        hiddenTotal: 0,
        waiter: null,
        listeners: [],
        audio: null, source: null, sounds: new Map(), playSerial: 0,
        touch: null,
      };
      Module['wuzzelWindow'] = w;
      for (var name in WZ.methods) w[name] = WZ.methods[name];
      // The program's end, for the page: the promise of main's return value. callMain
      // returns at the program's first wait; main ends later, on some wake.
      Module['wuzzelWhenDone'] = function() {
        return Asyncify.currData ? Asyncify.whenDone() : null;
      };
    },

    methods: {
      // The program's clock: it stands still while the tab is hidden, so the game pauses
      // there as it does behind the boss key, instead of running on under the throttled
      // timers of a hidden tab.
      now: function() {
        var t = this.hiddenSince >= 0 ? this.hiddenSince : performance.now();
        return t - this.clockBase - this.hiddenTotal;
      },

      wake: function() {
        if (this.waiter) this.waiter();
      },
      push: function(kind, x, y, button, text) {
        if (this.stopped) return;
        // Back-to-back repaints mean one; a flood of events is cut as the desktop cuts it.
        var last = this.events[this.events.length - 1];
        if (kind === WZ.kind.Expose && last && last.kind === kind) return;
        if (this.events.length >= 512) return;
        this.events.push({kind: kind, x: x | 0, y: y | 0, button: button | 0, text: text || ''});
        this.wake();
      },
      bump: function() {
        this.serial++;
        this.wake();
      },

      // Ends on an event, a change of the input serial (onInput) or the deadline of the
      // program's clock (none when below 0); never while the tab is hidden.
      wait: function(deadline, onInput, serial) {
        var self = this;
        return new Promise(function(resolve) {
          var timer = null;
          function check() {
            if (timer !== null) clearTimeout(timer);
            timer = null;
            if (self.stopped) {
              self.waiter = null;
              return;  // an instance taken off the page never wakes again
            }
            if (self.hiddenSince < 0) {
              var left = deadline < 0 ? Infinity : deadline - self.now();
              if (self.events.length || (onInput && self.serial !== serial) || left <= 0) {
                self.waiter = null;
                resolve();
                return;
              }
              if (left !== Infinity) timer = setTimeout(check, Math.max(0, Math.ceil(left)));
            }
            self.waiter = check;
          }
          check();
        });
      },
      // A sleep by the program's clock, which takes no events.
      sleep: function(ms) {
        var self = this, end = this.now() + ms;
        return new Promise(function(resolve) {
          var timer = null;
          function check() {
            if (timer !== null) clearTimeout(timer);
            timer = null;
            if (self.stopped) return;
            if (self.hiddenSince < 0) {
              var left = end - self.now();
              if (left <= 0) {
                if (self.sleeper === check) self.sleeper = null;
                resolve();
                return;
              }
              timer = setTimeout(check, Math.ceil(left));
            }
            self.sleeper = check;
          }
          check();
        });
      },

      element: function(id) {
        return document.getElementById(id);
      },
      listen: function(target, type, fn, options) {
        if (!target) return;
        target.addEventListener(type, fn, options || false);
        this.listeners.push([target, type, fn, options || false]);
      },

      // Takes the instance off the page: no listener of its is left, its sound stops and
      // its waits never end, so the program in it stays where it is until it is dropped.
      stop: function() {
        if (this.stopped) return;
        this.silence();
        this.stopped = true;
        for (var i = 0; i < this.listeners.length; i++) {
          var l = this.listeners[i];
          l[0].removeEventListener(l[1], l[2], l[3]);
        }
        this.listeners = [];
        this.waiter = null;
        this.sleeper = null;
        if (this.audio && this.audio.close) this.audio.close().catch(function() {});
        this.audio = null;
        var cover = this.element('cover');
        if (cover) cover.hidden = true;
      },
      silence: function() {
        this.playSerial++;
        if (this.source) {
          try { this.source.stop(); } catch (e) {}
          this.source = null;
        }
      },

      open: function(caption, x, y, w, h) {
        this.canvas = this.Module['canvas'] || this.element('screen');
        this.ctx = this.canvas.getContext('2d', {alpha: false});
        this.originX = this.winX = x;
        this.originY = this.winY = y;
        document.title = caption;
        if (!this.opened) this.listenAll();
        this.opened = true;
        this.resize(w, h);
      },

      // The canvas as large as the window (its pixels are the form's), none at height 0.
      resize: function(w, h) {
        this.width = w;
        this.height = h;
        if (w > 0 && h > 0 && (this.canvas.width !== w || this.canvas.height !== h)) {
          this.canvas.width = w;
          this.canvas.height = h;
          this.image = null;
          this.push(WZ.kind.Expose);
        }
        if (!this.image) this.image = this.ctx.createImageData(this.canvas.width, this.canvas.height);
        this.showCover();
        this.layout();
      },

      // The largest whole scale of device pixels that fits, centred on black. On a screen
      // of several device pixels to a CSS pixel (a phone's) a whole scale is crisp
      // but may leave half the screen unused: there the form fills it, unless the whole
      // scale comes close.
      layout: function() {
        var c = this.canvas;
        if (!c || this.stopped) return;
        var stage = c.parentElement || document.body;
        var vw = stage.clientWidth || window.innerWidth, vh = stage.clientHeight || window.innerHeight;
        var dpr = window.devicePixelRatio || 1;
        var fit = Math.min(vw / c.width, vh / c.height);
        var whole = Math.floor(fit * dpr + 1e-6);
        var scale = whole >= 1 && (dpr <= 1 || whole >= 0.9 * fit * dpr) ? whole / dpr : fit;
        this.scale = scale;
        var cw = c.width * scale, ch = c.height * scale;
        var left = (vw - cw) / 2 + (this.winX - this.originX) * scale;
        var top = (vh - ch) / 2 + (this.winY - this.originY) * scale;
        c.style.width = cw + 'px';
        c.style.height = ch + 'px';
        c.style.left = Math.round(left * dpr) / dpr + 'px';
        c.style.top = Math.round(top * dpr) / dpr + 'px';
      },
      recentre: function() {
        if (this.winX !== this.originX || this.winY !== this.originY) {
          this.winX = this.originX;
          this.winY = this.originY;
          this.push(WZ.kind.Moved, this.winX, this.winY);
        }
        this.layout();
        this.push(WZ.kind.Expose);
      },

      setBounds: function(x, y, w, h) {
        var moved = x !== this.winX || y !== this.winY;
        this.winX = x;
        this.winY = y;
        if (w !== this.width || h !== this.height) this.resize(w, h);
        else if (moved) this.layout();
      },

      // Hidden (the menu's "verstecken") or collapsed (the boss key): the canvas goes out
      // of sight behind a cover; a click or a tap on it brings the game back, as the task
      // bar or the boss key would.
      showCover: function() {
        var cover = this.element('cover');
        var hidden = this.minimized || this.height <= 0;
        if (this.canvas) this.canvas.style.visibility = hidden ? 'hidden' : 'visible';
        if (!cover) return;
        cover.hidden = !hidden;
        if (hidden)
          cover.textContent = this.minimized
              ? 'mr. Wuzzel ist versteckt. Klicken oder tippen holt ihn zur\u00fcck.'
              : 'F12 oder F9 (oder ein Klick hier) holt das Fenster zur\u00fcck.';
      },
      coverClicked: function() {
        if (this.minimized) {
          this.minimized = false;
          this.showCover();
          this.push(WZ.kind.Restored);
        } else if (this.height <= 0) {
          this.press(WZ.VK.F12);
          this.release(WZ.VK.F12);
        }
      },

      // Pointer positions in the canvas's program pixels (outside it too).
      local: function(clientX, clientY) {
        var r = this.canvas.getBoundingClientRect();
        var sx = r.width > 0 ? this.canvas.width / r.width : 1;
        var sy = r.height > 0 ? this.canvas.height / r.height : 1;
        return {x: Math.floor((clientX - r.left) * sx), y: Math.floor((clientY - r.top) * sy)};
      },
      cursorScreen: function() {
        if (!this.canvas) return {x: 0, y: 0};
        // The program looks at the cursor: what it does next, it does with the cursor here.
        // The tap's event is taken after this look, at the program's next look for events.
        if (this.pendingTap) this.pendingTap.step(false);
        var p = this.local(this.clientX, this.clientY);
        this.lastCursor = {x: this.winX + p.x, y: this.winY + p.y};
        return this.lastCursor;
      },
      moveCursor: function(clientX, clientY) {
        if (clientX === this.clientX && clientY === this.clientY) return;
        this.clientX = clientX;
        this.clientY = clientY;
        this.bump();
      },

      press: function(vk) {
        var k = this.keys[vk] || (this.keys[vk] = {down: false, unread: false});
        if (k.down) return;
        k.down = true;
        k.unread = true;
        this.bump();
      },
      release: function(vk) {
        var k = this.keys[vk];
        if (!k || !k.down) return;
        k.down = false;
        this.bump();
      },
      releaseAll: function() {
        for (var vk in this.keys) this.keys[vk].down = false;
        this.bump();
      },
      // Down now, or pressed since the last look: a press shorter than a tick still acts.
      keyDown: function(vk) {
        var k = this.keys[vk];
        if (!k) return 0;
        var r = k.down || k.unread;
        k.unread = false;
        return r ? 1 : 0;
      },
      hasFocus: function() {
        return this.opened && !this.minimized && this.height > 0 && this.hiddenSince < 0 &&
               document.hasFocus();
      },

      // The game's keys by the page's key names; F9 is a second boss key beside F12,
      // which many browsers keep for themselves.
      vkOf: function(e) {
        switch (e.key) {
          case 'ArrowLeft': case 'Left': return WZ.VK.LEFT;
          case 'ArrowUp': case 'Up': return WZ.VK.UP;
          case 'ArrowRight': case 'Right': return WZ.VK.RIGHT;
          case 'ArrowDown': case 'Down': return WZ.VK.DOWN;
          case 'Enter': return WZ.VK.RETURN;
          case 'PageUp': return WZ.VK.PRIOR;
          case 'PageDown': return WZ.VK.NEXT;
          case 'Escape': case 'Esc': return WZ.VK.ESCAPE;
          case 'F12': case 'F9': return WZ.VK.F12;
        }
        return 0;
      },
      // The replay viewer's keys, as TWindowKey; the toggles do not repeat.
      viewerKey: function(e) {
        switch (e.key) {
          case ' ': case 'Spacebar': return e.repeat ? 0 : 1;
          case 'ArrowLeft': case 'Left': return 2;
          case 'ArrowRight': case 'Right': return 3;
          case 'PageUp': return 4;
          case 'PageDown': return 5;
          case 'Home': return e.repeat ? 0 : 6;
          case 'End': return e.repeat ? 0 : 7;
          case '+': case '=': return 8;
          case '-': return 9;
          case '1': return e.repeat ? 0 : 10;
          case '.': case ',': return e.code === 'NumpadDecimal' || e.key === '.' ? 11 : 0;
        }
        return 0;
      },

      onKeyDown: function(e) {
        this.firstInput();
        var shortcut = e.ctrlKey || e.altKey || e.metaKey;
        if (e.key === 'F11') {
          e.preventDefault();
          if (!e.repeat) this.toggleFullscreen();
          return;
        }
        var inText = e.target === this.element('text-input');
        var vk = this.vkOf(e);
        if (vk && !shortcut) {
          e.preventDefault();
          this.press(vk);
        }
        if (!shortcut && !e.repeat) {
          if (e.key === 'Escape' || e.key === 'Esc') this.push(WZ.kind.KeyPress, WZ.VK.ESCAPE);
          if (e.key === 'p' || e.key === 'P') this.push(WZ.kind.KeyPress, WZ.VK.P);
        }
        if (this.reportKeys && !shortcut) {
          var k = this.viewerKey(e);
          if (k) {
            e.preventDefault();
            if (this.keyPresses.length < 64) this.keyPresses.push(k);
          }
        }
        // Typing with the text field out of focus still types.
        if (this.textInput && !inText && !shortcut) {
          if (e.key === 'Backspace') {
            e.preventDefault();
            this.push(WZ.kind.Backspace);
          } else if (e.key.length === 1 || (e.key.length === 2 && e.key.codePointAt(0) > 0xFFFF)) {
            e.preventDefault();
            this.push(WZ.kind.TextInput, 0, 0, 0, e.key);
          }
        }
        if (e.key === ' ' && !inText) e.preventDefault();  // no scrolling of the page
      },
      onKeyUp: function(e) {
        var vk = this.vkOf(e);
        if (vk) {
          e.preventDefault();
          this.release(vk);
        }
      },

      // The hidden text field that takes typed text (a phone's keyboard opens for it). It
      // holds one space before the caret, so that a Backspace on an empty name still
      // shows as a change of it.
      resetText: function(input) {
        input.value = ' ';
        try { input.setSelectionRange(1, 1); } catch (e) {}
      },
      onTextInput: function(e) {
        var input = e.target;
        if (e.isComposing) return;
        var v = input.value;
        if (this.textInput) {
          if (v === '') {
            this.push(WZ.kind.Backspace);
          } else {
            // The space stays where the caret was put after it: before the new text.
            var text = v.charAt(0) === ' ' ? v.slice(1) : v.slice(-1) === ' ' ? v.slice(0, -1) : v;
            text = text.replace(/[\u0000-\u001f\u007f]/g, '');
            if (text) this.push(WZ.kind.TextInput, 0, 0, 0, text);
          }
        }
        this.resetText(input);
      },
      setTextInput: function(on) {
        this.textInput = !!on;
        var input = this.element('text-input');
        if (!input) return;
        if (on) {
          this.resetText(input);
          input.focus({preventScroll: true});
        } else if (document.activeElement === input) {
          input.blur();
          if (this.canvas) this.canvas.focus({preventScroll: true});
        }
      },
      focusForInput: function() {
        var input = this.element('text-input');
        if (this.textInput && input) input.focus({preventScroll: true});
        else if (this.canvas) this.canvas.focus({preventScroll: true});
      },

      buttonOf: function(b) {
        return b === 2 ? 1 : b === 1 ? 2 : 0;  // TMouseButton: left, right, middle
      },
      onPointerDown: function(e) {
        this.firstInput();
        if (e.pointerType === 'touch') return this.touchStart(e);
        if (e.target !== this.canvas) return;
        e.preventDefault();
        this.focusForInput();
        this.moveCursor(e.clientX, e.clientY);
        try { this.canvas.setPointerCapture(e.pointerId); } catch (err) {}
        var p = this.local(e.clientX, e.clientY);
        this.push(WZ.kind.MouseDown, p.x, p.y, this.buttonOf(e.button));
      },
      onPointerUp: function(e) {
        if (e.pointerType === 'touch') return this.touchEnd(e, false);
        if (e.target !== this.canvas) return;
        this.moveCursor(e.clientX, e.clientY);
        var p = this.local(e.clientX, e.clientY);
        this.push(WZ.kind.MouseUp, p.x, p.y, this.buttonOf(e.button));
      },
      onPointerMove: function(e) {
        if (e.pointerType === 'touch') return this.touchMove(e);
        this.moveCursor(e.clientX, e.clientY);
      },

      // Touch: a tap is a click where it touched; a swipe holds the arrow of its direction
      // while the finger stays down, and a turn of the finger holds the new one. Lifting
      // the finger lets go (after the game has seen the arrow at least once, so a quick
      // flick still makes a step).
      touchStart: function(e) {
        // On the game or the black around it; the cover takes its taps as clicks of its own.
        if (!e.isPrimary || this.touch || (e.target !== this.canvas && e.target !== e.currentTarget))
          return;
        e.preventDefault();
        this.touch = {id: e.pointerId, x0: e.clientX, y0: e.clientY, ax: e.clientX,
                      ay: e.clientY, t0: performance.now(), moved: false, vk: 0};
      },
      touchMove: function(e) {
        var t = this.touch;
        if (!t || e.pointerId !== t.id) return;
        e.preventDefault();
        var dx = e.clientX - t.ax, dy = e.clientY - t.ay;
        var step = Math.max(12, Math.min(window.innerWidth, window.innerHeight) / 30);
        if (Math.max(Math.abs(dx), Math.abs(dy)) < step) return;
        var vk = Math.abs(dx) > Math.abs(dy) ? (dx < 0 ? WZ.VK.LEFT : WZ.VK.RIGHT)
                                              : (dy < 0 ? WZ.VK.UP : WZ.VK.DOWN);
        t.moved = true;
        t.ax = e.clientX;
        t.ay = e.clientY;
        if (vk === t.vk) return;
        if (t.vk) this.release(t.vk);
        t.vk = vk;
        this.press(vk);
      },
      touchEnd: function(e, cancelled) {
        var t = this.touch;
        if (!t || e.pointerId !== t.id) return;
        e.preventDefault();
        this.touch = null;
        if (t.vk) this.release(t.vk);
        var far = Math.max(Math.abs(e.clientX - t.x0), Math.abs(e.clientY - t.y0));
        if (cancelled || t.moved || far >= 12) return;
        this.focusForInput();  // within the tap, so a phone opens its keyboard for a name
        this.moveCursor(e.clientX, e.clientY);
        this.tap(this.local(e.clientX, e.clientY));
      },
      // A press acts on what the last tick found under the cursor: the tap's press comes
      // once a tick has looked at the cursor where the finger touched (or after 80 ms, where
      // nothing looks), and its release a look later.
      tap: function(p) {
        var self = this;
        if (this.pendingTap) this.pendingTap.step(true);
        var t = {stage: 0, timer: null};
        t.step = function(all) {
          do {
            if (t.timer !== null) clearTimeout(t.timer);
            t.timer = null;
            if (t.stage === 0) self.push(WZ.kind.MouseDown, p.x, p.y, 0);
            else self.push(WZ.kind.MouseUp, p.x, p.y, 0);
            t.stage++;
          } while (all && t.stage < 2);
          if (t.stage >= 2) {
            if (self.pendingTap === t) self.pendingTap = null;
          } else {
            t.timer = setTimeout(function() { t.step(false); }, 80);
          }
        };
        t.timer = setTimeout(function() { t.step(false); }, 80);
        this.pendingTap = t;
      },

      onWheel: function(e) {
        e.preventDefault();
        // Notches positive away from the user; pixels and lines add up to whole ones.
        var per = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 1 : 100;
        this.wheelRest -= e.deltaY / per;
        var notches = this.wheelRest > 0 ? Math.floor(this.wheelRest) : Math.ceil(this.wheelRest);
        if (notches !== 0) {
          this.wheelRest -= notches;
          this.push(WZ.kind.Wheel, 0, notches);
        }
      },

      onVisibility: function() {
        if (document.hidden) {
          if (this.hiddenSince < 0) this.hiddenSince = performance.now();
          this.silence();
          this.releaseAll();
        } else if (this.hiddenSince >= 0) {
          this.hiddenTotal += performance.now() - this.hiddenSince;
          this.hiddenSince = -1;
          this.push(WZ.kind.Expose);
          this.bump();
          if (this.sleeper) this.sleeper();
        }
      },

      toggleFullscreen: function() {
        this.setFullscreen(!this.fullscreen());
      },
      fullscreen: function() {
        return !!(document.fullscreenElement || document.webkitFullscreenElement);
      },
      setFullscreen: function(on) {
        var root = document.documentElement;
        try {
          if (on && !this.fullscreen()) {
            var request = root.requestFullscreen || root.webkitRequestFullscreen;
            if (!request) return 0;
            var p = request.call(root);
            if (p && p.catch) p.catch(function(err) { console.warn('mrwuzzel: fullscreen: ' + err); });
          } else if (!on && this.fullscreen()) {
            var exit = document.exitFullscreen || document.webkitExitFullscreen;
            if (!exit) return 0;
            var q = exit.call(document);
            if (q && q.catch) q.catch(function() {});
          }
        } catch (err) {
          return 0;
        }
        return 1;
      },

      // Web Audio starts suspended until the page's first input: that input resumes it.
      firstInput: function() {
        var a = this.audioContext();
        if (a && a.state === 'suspended') a.resume().catch(function() {});
      },
      audioContext: function() {
        if (this.audio || this.stopped) return this.audio;
        var Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return null;
        try {
          this.audio = new Ctx();
        } catch (e) {
          this.audio = null;
        }
        return this.audio;
      },
      // One voice: a new sound cuts off the one playing, and one decoded too late for
      // its turn is dropped. Any failure is silence.
      play: function(bytes) {
        var a = this.audioContext();
        this.silence();
        if (!a || a.state !== 'running') return;
        var key = WZ.hash(bytes);
        var serial = this.playSerial, self = this;
        var start = function(buffer) {
          if (serial !== self.playSerial || self.stopped || !self.audio) return;
          try {
            var s = a.createBufferSource();
            s.buffer = buffer;
            s.connect(a.destination);
            s.onended = function() { if (self.source === s) self.source = null; };
            s.start();
            self.source = s;
          } catch (e) {}
        };
        var known = this.sounds.get(key);
        if (known) return start(known);
        try {
          var done = function(buffer) {
            if (self.sounds.size < 32) self.sounds.set(key, buffer);
            start(buffer);
          };
          var p = a.decodeAudioData(bytes.buffer, done, function() {});
          if (p && p.catch) p.catch(function() {});
        } catch (e) {}
      },

      showError: function(text) {
        var box = this.element('message'), body = this.element('message-text') || box;
        if (!box) return;
        // A second message while one is shown goes below it: none is lost, none blocks.
        if (!box.hidden && body.textContent) body.textContent += '\n\n' + text;
        else body.textContent = text;
        box.hidden = false;
      },

      listenAll: function() {
        var self = this, c = this.canvas;
        var stage = c.parentElement || document.body;
        var input = this.element('text-input'), cover = this.element('cover');
        var on = function(target, type, name, options) {
          self.listen(target, type, function(e) { return self[name](e); }, options);
        };
        c.tabIndex = 0;
        on(window, 'keydown', 'onKeyDown');
        on(window, 'keyup', 'onKeyUp');
        on(stage, 'pointerdown', 'onPointerDown', {passive: false});
        on(window, 'pointerup', 'onPointerUp');
        on(window, 'pointermove', 'onPointerMove', {passive: false});
        this.listen(window, 'pointercancel', function(e) {
          if (e.pointerType === 'touch') self.touchEnd(e, true);
        });
        on(c, 'wheel', 'onWheel', {passive: false});
        this.listen(c, 'contextmenu', function(e) { e.preventDefault(); });
        on(document, 'visibilitychange', 'onVisibility');
        this.listen(window, 'focus', function() { self.bump(); });
        this.listen(window, 'blur', function() { self.releaseAll(); });
        this.listen(window, 'resize', function() { self.recentre(); });
        this.listen(document, 'fullscreenchange', function() { self.recentre(); });
        this.listen(document, 'webkitfullscreenchange', function() { self.recentre(); });
        if (input) {
          on(input, 'input', 'onTextInput');
          this.listen(input, 'compositionend', function(e) { self.onTextInput(e); });
        }
        if (cover) this.listen(cover, 'click', function() { self.coverClicked(); });
        var ok = this.element('message-ok');
        if (ok) this.listen(ok, 'click', function() {
          var box = self.element('message');
          if (box) box.hidden = true;
          self.focusForInput();
        });
        var full = this.element('fullscreen');
        if (full) this.listen(full, 'click', function() { self.toggleFullscreen(); });
        if (document.hidden && this.hiddenSince < 0) this.hiddenSince = performance.now();
      },
    },

    // FNV-1a over the WAVE's bytes: its key among the decoded sounds.
    hash: function(bytes) {
      var h = 0x811c9dc5;
      for (var i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193);
      return (h >>> 0) + ':' + bytes.length;
    },
  },

  wz_open__deps: ['$WZ'],
  wz_open: function(caption, x, y, w, h) {
    Module['wuzzelWindow'].open(UTF8ToString(caption), x, y, w, h);
  },
  wz_set_bounds__deps: ['$WZ'],
  wz_set_bounds: function(x, y, w, h) { Module['wuzzelWindow'].setBounds(x, y, w, h); },
  wz_minimize__deps: ['$WZ'],
  wz_minimize: function() {
    var w = Module['wuzzelWindow'];
    w.minimized = true;
    w.releaseAll();
    w.showCover();
  },
  wz_restore__deps: ['$WZ'],
  wz_restore: function() {
    var w = Module['wuzzelWindow'];
    w.minimized = false;
    w.showCover();
  },
  wz_has_focus__deps: ['$WZ'],
  wz_has_focus: function() { return Module['wuzzelWindow'].hasFocus() ? 1 : 0; },
  wz_now__deps: ['$WZ'],
  wz_now: function() { return Math.floor(Module['wuzzelWindow'].now()); },
  wz_random: function() {
    if (typeof crypto !== 'undefined' && crypto.getRandomValues) {
      var a = new Uint32Array(1);
      crypto.getRandomValues(a);
      return a[0];
    }
    return Math.floor(Math.random() * 4294967296);
  },
  wz_key_down__deps: ['$WZ'],
  wz_key_down: function(vk) { return Module['wuzzelWindow'].keyDown(vk); },
  wz_cursor_x__deps: ['$WZ'],
  wz_cursor_x: function() { return Module['wuzzelWindow'].cursorScreen().x; },
  wz_cursor_y__deps: ['$WZ'],
  // After wz_cursor_x, which looks: one look a point.
  wz_cursor_y: function() {
    var w = Module['wuzzelWindow'];
    return (w.lastCursor || w.cursorScreen()).y;
  },
  wz_input_serial__deps: ['$WZ'],
  wz_input_serial: function() { return Module['wuzzelWindow'].serial; },
  wz_take_event__deps: ['$WZ'],
  wz_take_event: function(fields, text, cap) {
    var w = Module['wuzzelWindow'];
    var e = w.events.shift();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.kind;
    HEAP32[(fields >> 2) + 1] = e.x;
    HEAP32[(fields >> 2) + 2] = e.y;
    HEAP32[(fields >> 2) + 3] = e.button;
    // A text longer than fits goes in pieces, never cut inside a character.
    var t = e.text;
    if (t && lengthBytesUTF8(t) >= cap) {
      var cut = 0, bytes = 0;
      while (cut < t.length) {
        var step = t.codePointAt(cut) > 0xFFFF ? 2 : 1;
        var n = lengthBytesUTF8(t.substr(cut, step));
        if (bytes + n >= cap) break;
        bytes += n;
        cut += step;
      }
      w.events.unshift({kind: e.kind, x: e.x, y: e.y, button: e.button, text: t.slice(cut)});
      t = t.slice(0, cut);
    }
    stringToUTF8(t || '', text, cap);
    return 1;
  },
  wz_present__deps: ['$WZ'],
  wz_present: function(pixels, stride, x, y, w, h) {
    var win = Module['wuzzelWindow'];
    if (!win.image || win.stopped) return;
    var cw = win.canvas.width, ch = win.canvas.height;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > cw || y + h > ch) return;
    // 0x00RRGGBB words as the canvas's R, G, B, A bytes.
    var out = new Uint32Array(win.image.data.buffer);
    var src = HEAPU32, base = pixels >> 2;
    for (var j = 0; j < h; j++) {
      var s = base + (y + j) * stride + x, d = (y + j) * cw + x;
      for (var i = 0; i < w; i++) {
        var p = src[s + i];
        out[d + i] = 0xFF000000 | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >>> 16) & 0xFF);
      }
    }
    win.ctx.putImageData(win.image, 0, 0, x, y, w, h);
  },
  wz_set_text_input__deps: ['$WZ'],
  wz_set_text_input: function(on) { Module['wuzzelWindow'].setTextInput(on); },
  wz_play_wave__deps: ['$WZ'],
  wz_play_wave: function(wav, size) {
    Module['wuzzelWindow'].play(HEAPU8.slice(wav, wav + size));
  },
  wz_stop_sound__deps: ['$WZ'],
  wz_stop_sound: function() { Module['wuzzelWindow'].silence(); },
  wz_show_error__deps: ['$WZ'],
  wz_show_error: function(text) { Module['wuzzelWindow'].showError(UTF8ToString(text)); },
  wz_set_caption: function(text) { document.title = UTF8ToString(text); },
  wz_set_fullscreen__deps: ['$WZ'],
  wz_set_fullscreen: function(on) { return Module['wuzzelWindow'].setFullscreen(on); },
  wz_fullscreen__deps: ['$WZ'],
  wz_fullscreen: function() { return Module['wuzzelWindow'].fullscreen() ? 1 : 0; },
  wz_report_keys__deps: ['$WZ'],
  wz_report_keys: function(on) {
    var w = Module['wuzzelWindow'];
    w.reportKeys = !!on;
    if (!on) w.keyPresses = [];
  },
  wz_take_key_press__deps: ['$WZ'],
  wz_take_key_press: function() {
    var k = Module['wuzzelWindow'].keyPresses.shift();
    return k || 0;
  },
});
