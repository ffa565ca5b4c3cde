import { TEXT } from './strings';

export function GroupsScreen() {
  return (
    <div className="page">
      <h1 className="page-heading">{TEXT.heading}</h1>
    </div>
  );
}
