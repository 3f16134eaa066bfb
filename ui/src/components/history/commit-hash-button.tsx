import { mergeClasses } from '@/lib/merge-classes'

interface CommitHashButtonProps {
  hash: string
  className?: string
  badge?: boolean
}

/** Minimal stand-in until the real hash button lands: the short hash only. */
export function CommitHashButton({ hash, className }: CommitHashButtonProps) {
  return <span className={mergeClasses('font-mono text-xs', className)}>{hash.slice(0, 7)}</span>
}
