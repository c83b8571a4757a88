  // The test page only (test.html, served by serve.py --test): this goes into the shell in place
  // of its hooks marker and adds to the game's arguments `args`. The shipped page has none of it.
  // A few settings may come in the address (?drive=careful&level=2&seed=7), each checked
  // against its own pattern; nothing else of the address reaches the game.
  var query = new URLSearchParams(location.search);
  var allowed = {drive: /^(careful|careless|idle)$/, level: /^[0-9]{1,4}$/, seed: /^[0-9]{1,19}$/,
                 'start-scene': /^(Splash|MenuScene|Race|Demo)$/, ads: /^no-fill$/};
  Object.keys(allowed).forEach(function(name) {
    var value = query.get(name);
    if (value !== null && allowed[name].test(value)) args.push('--' + name, value);
  });
  if (query.get('headless') === '1') args.push('--headless');  // tests: the same frames as a native headless run
  if (query.get('hints') === '1') args.push('--hints');  // tests: what the careful driver would do, never done for them
  // tests: every frame 1/60 s of game time, so a race recorded here replays frame for frame
  if (query.get('fixed-step') === '1') args.push('--fixed-step');
