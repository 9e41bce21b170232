// The page around the program: loads the fonts, mounts the browser's storage at /data,
// starts the game (or a recording) in a module instance of its own, keeps the storage
// in step with the program's writes, and offers the recordings to download and to play.
'use strict';

(function () {
  const body = document.body;
  const $ = (id) => document.getElementById(id);
  const kReplayFolder = '/data/mrwuzzel/replays';
  const kReplayPath = '/tmp/x.wuzrec';
  const kReplayLimit = 64 << 20;  // far beyond any recording; more is no recording of ours

  let current = null;  // {module, mode, sync}
  let starting = Promise.resolve();

  // The notice box over the canvas, the one the program's error messages use: it never
  // blocks the game, and a second notice goes below the first.
  function notice(text) {
    const box = $('message'), line = $('message-text');
    if (!box.hidden && line.textContent) line.textContent += '\n\n' + text;
    else line.textContent = text;
    box.hidden = false;
  }
  // Where the browser has no fullscreen for a page (a phone's, often), no button offers it.
  if (!document.fullscreenEnabled && !document.webkitFullscreenEnabled) $('fullscreen').hidden = true;

  $('message-ok').addEventListener('click', () => {
    $('message').hidden = true;
  });

  // Every face the program draws with, loaded before it starts: a text drawn before its
  // font arrived would be drawn in another one.
  let fontsLoaded = null;
  function loadFonts() {
    if (fontsLoaded) return fontsLoaded;
    fontsLoaded = (async () => {
      let list = [];
      try {
        const r = await fetch('fonts/fonts.json');
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        list = await r.json();
      } catch (e) {
        console.error('mrwuzzel: fonts/fonts.json: ' + e);
        return;
      }
      await Promise.all(list.map(async (f) => {
        try {
          const face = new FontFace(f.family, 'url("fonts/' + encodeURIComponent(f.file) + '")');
          document.fonts.add(await face.load());
        } catch (e) {
          console.error('mrwuzzel: font ' + f.file + ': ' + e);
        }
      }));
    })();
    return fontsLoaded;
  }

  // The storage: IndexedDB behind /data. What the program writes there goes out a moment
  // after its file is closed, renamed or removed (a file held open and written, as the
  // running game's recording is, at least every two seconds), and at once when the page
  // is left or hidden.
  function storageSync(FS) {
    let timer = null, due = 0, busy = false, again = false, warned = false, waiting = [];
    const settle = () => {
      if (busy || timer !== null) return;
      const w = waiting;
      waiting = [];
      w.forEach((resolve) => resolve());
    };
    const run = () => {
      timer = null;
      if (busy) {
        again = true;
        return;
      }
      busy = true;
      FS.syncfs(false, (err) => {
        busy = false;
        if (err && !warned) {
          warned = true;
          console.error('mrwuzzel: the browser\'s storage: ' + err);
          notice('Der Browser speichert die Bestenliste nicht (' + err + '): nach dem Neuladen ist sie fort.');
        }
        if (again) {
          again = false;
          run();
        }
        settle();
      });
    };
    const schedule = (ms) => {
      const at = performance.now() + ms;
      if (timer !== null && due <= at) return;
      if (timer !== null) clearTimeout(timer);
      due = at;
      timer = setTimeout(run, ms);
    };
    const under = (p) => typeof p === 'string' && (p === '/data' || p.startsWith('/data/'));
    const wrap = (name, pathOf, ms) => {
      const inner = FS[name];
      FS[name] = function () {
        const result = inner.apply(this, arguments);
        if (under(pathOf(arguments))) schedule(ms);
        return result;
      };
    };
    wrap('close', (a) => a[0] && (a[0].flags & 3) !== 0 && a[0].path, 50);  // written ones
    wrap('write', (a) => a[0] && a[0].path, 2000);
    wrap('rename', (a) => (under(a[0]) ? a[0] : a[1]), 50);
    wrap('unlink', (a) => a[0], 50);
    wrap('rmdir', (a) => a[0], 50);
    wrap('mkdir', (a) => a[0], 50);
    return {
      // Sends what is pending at once; the promise is kept once it is stored.
      now() {
        if (timer !== null) {
          clearTimeout(timer);
          run();
        }
        return new Promise((resolve) => {
          waiting.push(resolve);
          settle();
        });
      },
    };
  }

  function syncIn(FS) {
    return new Promise((resolve) => {
      FS.syncfs(true, (err) => {
        if (err) {
          console.error('mrwuzzel: the browser\'s storage: ' + err);
          notice('Der Browser gibt dem Spiel keinen Speicher (' + err + '): die Bestenliste wird nicht aufbewahrt.');
        }
        resolve();
      });
    });
  }

  // One tab at a time keeps the scores and recordings. Each tab works on a copy of the
  // storage of its own and writes the whole of it back, so a second tab's game would undo
  // what the first one saved. A second tab waits until the first is closed; a recording
  // played there keeps nothing and needs no storage.
  let storageHeld = false, storageWait = null;
  function takeStorage() {
    if (storageHeld || !navigator.locks) return Promise.resolve();
    if (storageWait) return storageWait;
    storageWait = new Promise((granted) => {
      const hold = () => {
        storageHeld = true;
        storageWait = null;
        granted();
        return new Promise(() => {});  // held while the tab lives
      };
      navigator.locks.request('mrwuzzel-storage', {ifAvailable: true}, (lock) => {
        if (lock) return hold();
        body.dataset.state = 'waiting';
        notice('mr. Wuzzel ist in einem anderen Tab dieses Browsers schon offen. ' +
               'Das Spiel beginnt hier, sobald jener Tab geschlossen ist.');
        navigator.locks.request('mrwuzzel-storage', () => {
          $('message').hidden = true;
          return hold();
        });
        return null;
      });
    });
    return storageWait;
  }

  const flush = () => {
    if (current) current.sync.now();
  };
  window.addEventListener('pagehide', flush);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) flush();
  });

  // The next instance reads the storage only once this one's writes are in it.
  async function stopCurrent() {
    if (!current) return;
    const old = current;
    current = null;
    if (old.module.wuzzelWindow) old.module.wuzzelWindow.stop();
    await old.sync.now();
  }

  function showEnded(text, button, action) {
    $('ended-text').textContent = text;
    $('restart').textContent = button;
    $('restart').onclick = () => {
      $('ended').hidden = true;
      action();
    };
    $('ended').hidden = false;
  }

  // A fresh module instance, in the canvas, with the game (mode 'game') or a recording
  // (mode 'replay', bytes = {data, name}) as mrwuzzel --replay plays it. The one before
  // it is stopped and left for the garbage collector.
  // One start after the other: each waits until the one before runs (not until it ends).
  function start(mode, bytes) {
    starting = starting.then(() => run(mode, bytes)).catch((e) => {
      console.error(e);
      notice('Das Spiel konnte nicht gestartet werden: ' + e);
    });
    return starting;
  }

  async function run(mode, bytes) {
    await stopCurrent();
    $('ended').hidden = true;
    body.dataset.state = 'loading';
    delete body.dataset.exitCode;
    await loadFonts();
    if (mode === 'game') {
      await takeStorage();
      body.dataset.state = 'loading';
    }
    if (typeof createWuzzel !== 'function') {
      notice('Das Spiel konnte nicht geladen werden (mrwuzzel.js fehlt).');
      return;
    }
    const problems = [], said = [];
    let module;
    try {
      module = await createWuzzel({
        canvas: $('screen'),
        // Before the program's first look at its environment, which it takes as it starts
        // (the C library reads it once, during the module's own start-up).
        preRun: [(m) => {
          m.ENV.XDG_DATA_HOME = '/data';
        }],
        // The last lines of each are kept, for what the page says when the program ends.
        print: (t) => {
          console.log(t);
          if (said.push(t) > 20) said.shift();
        },
        printErr: (t) => {
          console.error(t);
          if (problems.push(t) > 20) problems.shift();
        },
      });
    } catch (e) {
      console.error(e);
      notice('Das Spiel konnte nicht gestartet werden: ' + e);
      return;
    }
    const FS = module.FS;
    try {
      FS.mkdir('/data');
    } catch (e) {}
    let sync = {now: () => Promise.resolve()};
    if (storageHeld) {
      FS.mount(FS.filesystems.IDBFS, {}, '/data');
      await syncIn(FS);
      sync = storageSync(FS);
    }
    let args = ['--xdg-data'];
    if (mode === 'replay') {
      FS.writeFile(kReplayPath, bytes.data);
      args = ['--replay', kReplayPath];
    }
    current = {module, mode, sync};
    let code = null, failure = null;
    try {
      code = module.callMain(args);
    } catch (e) {
      failure = e;
    }
    const done = failure ? null : module.wuzzelWhenDone && module.wuzzelWhenDone();
    if (!done) return ended(module, mode, bytes, code, failure, said, problems);
    // Running: the next start need not wait for its end.
    body.dataset.state = 'running';
    done.then((c) => ended(module, mode, bytes, c, null, said, problems),
              (e) => ended(module, mode, bytes, null, e, said, problems));
  }

  // main returned (code) or ended by exit() or a fault (failure).
  function ended(module, mode, bytes, code, failure, said, problems) {
    if (failure) {
      if (failure && typeof failure.status === 'number') {
        code = failure.status;  // exit() called
      } else {
        console.error(failure);
        code = 1;
        notice('Das Spiel ist abgebrochen: ' + failure);
      }
    }
    if (!current || current.module !== module) return;  // taken off the page meanwhile
    current.sync.now();
    body.dataset.exitCode = String(code);
    body.dataset.state = 'ended';
    if (mode === 'replay') {
      // Said with the name the player knows the file by.
      const why = (code === 0 ? said.slice(-1) : problems.slice(-3))
                      .map((l) => l.split(kReplayPath).join(bytes.name));
      showEnded((code === 0 ? 'Die Aufzeichnung ist zu Ende.' : 'Die Aufzeichnung kann nicht abgespielt werden.') +
                    (why.length ? '\n' + why.join('\n') : ''),
                'Zur\u00fcck zum Spiel', backToGame);
    } else {
      showEnded('mr. Wuzzel ist beendet.' + (code !== 0 && problems.length ? '\n' + problems.slice(-3).join('\n') : ''),
                'Neu starten', () => start('game'));
    }
  }

  function backToGame() {
    const url = new URL(location.href);
    if (url.searchParams.has('replay')) {
      url.searchParams.delete('replay');
      history.replaceState(null, '', url.href);
    }
    start('game');
  }

  // --- Recordings ---------------------------------------------------------------------

  async function playFile(file) {
    if (!file) return;
    if (file.size > kReplayLimit) {
      notice('"' + file.name + '" ist zu gro\u00df f\u00fcr eine Aufzeichnung von mr. Wuzzel.');
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      notice('"' + file.name + '" kann nicht gelesen werden: ' + e);
      return;
    }
    // The program itself says what is wrong with a file that is no recording.
    start('replay', {data: bytes, name: file.name});
  }

  $('open-replay').addEventListener('change', (e) => {
    const file = e.target.files && e.target.files[0];
    e.target.value = '';
    playFile(file);
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    body.classList.remove('dragging');
    const files = e.dataTransfer && e.dataTransfer.files;
    if (files && files.length) playFile(files[0]);
  });

  // The last game's recording: the running game's own (written as it goes) or the last
  // one a game before left; else the newest of the kept ones.
  function newestRecording(FS) {
    let names;
    try {
      names = FS.readdir(kReplayFolder).filter((n) => n.endsWith('.wuzrec'));
    } catch (e) {
      return null;
    }
    let best = null;
    for (const name of names) {
      let st;
      try {
        st = FS.stat(kReplayFolder + '/' + name);
      } catch (e) {
        continue;
      }
      if (!FS.isFile(st.mode) || st.size === 0) continue;
      const last = name.startsWith('last') ? 1 : 0;
      const t = st.mtime instanceof Date ? st.mtime.getTime() : Number(st.mtime);
      if (!best || last > best.last || (last === best.last && t > best.t)) best = {name, last, t};
    }
    return best && best.name;
  }

  $('download-replay').addEventListener('click', () => {
    if (!current) {
      notice('Das Spiel l\u00e4uft noch nicht.');
      return;
    }
    const FS = current.module.FS;
    const name = newestRecording(FS);
    if (!name) {
      notice('Es gibt noch keine Aufzeichnung: sie entsteht, sobald ein Spiel beginnt.');
      return;
    }
    const bytes = FS.readFile(kReplayFolder + '/' + name);
    const blob = new Blob([bytes], {type: 'application/octet-stream'});
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name.startsWith('last') ? 'mrwuzzel-last.wuzrec' : 'mrwuzzel-' + name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  });

  // ?replay=URL: a recording of this page's own origin, never another's.
  async function startFromAddress() {
    const wanted = new URL(location.href).searchParams.get('replay');
    if (!wanted) return start('game');
    let url;
    try {
      url = new URL(wanted, location.href);
    } catch (e) {
      notice('"' + wanted + '" ist keine Adresse einer Aufzeichnung.');
      return start('game');
    }
    if (url.origin !== location.origin) {
      notice('Aufzeichnungen werden nur von dieser Seite selbst geladen, nicht von ' +
             (url.origin === 'null' ? url.protocol : url.origin) + '.');
      return start('game');
    }
    let bytes;
    try {
      const r = await fetch(url.href, {mode: 'same-origin', credentials: 'same-origin'});
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      const length = Number(r.headers.get('content-length') || 0);
      if (length > kReplayLimit) throw new Error('zu gro\u00df');
      bytes = new Uint8Array(await r.arrayBuffer());
      if (bytes.length > kReplayLimit) throw new Error('zu gro\u00df');
    } catch (e) {
      notice('Die Aufzeichnung ' + url.pathname + ' kann nicht geladen werden: ' + e.message);
      return start('game');
    }
    return start('replay', {data: bytes, name: url.pathname.split('/').pop() || url.pathname});
  }

  // For the page's tests and a curious player's console: the running instance.
  window.mrwuzzelPage = {
    get module() {
      return current ? current.module : null;
    },
    get mode() {
      return current ? current.mode : null;
    },
  };

  startFromAddress();
})();
