import { rules } from '../../rules';
import { boldPieces, HEADING, helpPanels, type HelpBlock } from './helpTexts';

function Rich({ text }: { text: string }) {
  return (
    <>
      {boldPieces(text).map((piece, i) =>
        piece.bold ? <strong key={i}>{piece.text}</strong> : <span key={i}>{piece.text}</span>,
      )}
    </>
  );
}

function Block({ block }: { block: HelpBlock }) {
  if (block.kind === 'p') {
    return (
      <p>
        <Rich text={block.text} />
      </p>
    );
  }
  const items = block.items.map((item, i) => (
    <li key={i}>
      <Rich text={item} />
    </li>
  ));
  return block.kind === 'ul' ? <ul>{items}</ul> : <ol>{items}</ol>;
}

export function HelpScreen() {
  // Read at every draw: the guide shows the rules in force now.
  const panels = helpPanels(rules);
  return (
    <div className="page help">
      <h1 className="page-heading">{HEADING}</h1>
      {panels.map((panel) => (
        <section className="panel help-panel" key={panel.heading}>
          <h2>{panel.heading}</h2>
          {panel.blocks.map((block, i) => (
            <Block block={block} key={i} />
          ))}
        </section>
      ))}
    </div>
  );
}
