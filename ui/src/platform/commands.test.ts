import { describe, expect, test } from 'vitest';
import listed from '../../../core/commands/catalogue.json';
import { commandKeys, makeCommands, type CommandName } from './commands';

describe('typed commands', () => {
  // The core's own test holds every handler to the same file.
  test('name every command and argument key as the core reads them', () => {
    expect(commandKeys()).toEqual(listed);
  });

  test('send each command under its own name, the update package as raw bytes', async () => {
    const sent: { command: string; body: unknown }[] = [];
    const functions = makeCommands(
      (command, args) => {
        sent.push({ command, body: args });
        return Promise.resolve(null);
      },
      (command, bytes) => {
        sent.push({ command, body: bytes });
        return Promise.resolve(null);
      },
    );
    const names = Object.keys(listed) as CommandName[];
    const args = { tournamentId: 't1' };
    const bytes = new Uint8Array([1, 2]);
    for (const name of names) {
      const send = functions[name] as (arg: unknown) => Promise<unknown>;
      await send(name === 'install_update' ? bytes : args);
    }
    expect(sent).toEqual(
      names.map((command) => ({ command, body: command === 'install_update' ? bytes : args })),
    );
  });

  test('refuse a misspelt command or key at compile time', () => {
    const functions = makeCommands(
      () => Promise.resolve(null),
      () => Promise.resolve(null),
    );
    // Only type-checked: each line must fail to compile for `npm run typecheck` to pass.
    const neverRun = () => {
      // @ts-expect-error a command the core does not have
      void functions.get_athlete;
      // @ts-expect-error a key the core does not read
      void functions.get_athletes({ tournament: 't1' });
      // @ts-expect-error a number where the core reads text
      void functions.get_athletes({ tournamentId: 1 });
      // @ts-expect-error a required key left out
      void functions.set_gate_score({ tournamentId: 't1', athleteId: 'a', matchDate: 'd' });
    };
    expect(typeof neverRun).toBe('function');
  });
});
